// The league where the server's players look: a board of a league (its table taken by the real
// brawlton-sysop) served by the real brawlton-server shows the league's list at /league and
// names the league's champion on the telnet login screen; a board in no league shows neither.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>

#include "support/league_boards.h"
#include "support/line_caller.h"
#include "support/server_process.h"
#include "support/shared_files.h"

namespace {

namespace fs = std::filesystem;

// A whole answer of the web listener to GET `path`.
std::string Get(support::ServerProcess& server, const std::string& path) {
  const int fd = server.Connect("web");
  const std::string request =
      "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
  EXPECT_EQ(::send(fd, request.data(), request.size(), MSG_NOSIGNAL),
            static_cast<ssize_t>(request.size()));
  std::string answer;
  char buffer[4096];
  timeval wait{10, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
  for (ssize_t got; (got = ::recv(fd, buffer, sizeof buffer, 0)) > 0;) answer.append(buffer, got);
  ::close(fd);
  return answer;
}

TEST(LeagueServer, TheLeaguesListAndChampionWhereThePlayersLook) {
  support::ServerProcess server("telnet = 127.0.0.1:0\nweb = 127.0.0.1:0\n");
  fs::create_directories(server.game_folder());
  {
    support::LineCaller caller(server.Connect("telnet"), support::LineCaller::Protocol::kTelnet);
    ASSERT_TRUE(caller.WaitFor("Your name: ", 10));
    EXPECT_EQ(caller.screen().Dump().find("League champion"), std::string::npos);
  }
  EXPECT_NE(Get(server, "/league").find("in no league"), std::string::npos);

  support::LeagueBoards boards(support::LeagueBoards::Transport::kFolders);
  ASSERT_EQ(boards.problems, "");
  support::WriteRoster(boards.brd2.folder.path(), {support::Player("Jane Doe", 260, 1500)});
  support::WriteRoster(boards.brd3.folder.path(), {support::Player("Big Al <b>", 300, 2000)});
  for (const support::LeagueBoard* member : {&boards.brd2, &boards.brd3}) {
    ASSERT_EQ(support::LeagueSysop(*member, {"league", "export"}).status, 0);
  }
  ASSERT_EQ(support::LeagueSysop(boards.hub, {"league", "import"}).status, 0);
  ASSERT_EQ(support::LeagueSysop(boards.brd2, {"league", "import"}).status, 0);
  // The server's board is BRD2.
  fs::copy(boards.brd2.folder.PathOf("league"), server.game_folder() / "league",
           fs::copy_options::recursive);
  fs::copy_file(boards.brd2.folder.PathOf("BRT1L.BLT"), server.game_folder() / "BRT1L.BLT");

  support::LineCaller caller(server.Connect("telnet"), support::LineCaller::Protocol::kTelnet);
  EXPECT_TRUE(caller.WaitFor("League champion: BIG AL <B> [BRD3]", 10)) << caller.screen().Dump();
  const std::string page = Get(server, "/league");
  EXPECT_NE(page.find("HTTP/1.1 200"), std::string::npos) << page;
  EXPECT_NE(page.find("Brawlton League Top Ten Scores"), std::string::npos) << page;
  EXPECT_NE(page.find(" 1. BIG AL &lt;B&gt; [BRD3]"), std::string::npos) << page;
  EXPECT_NE(page.find(" 2. JANE DOE [BRD2]"), std::string::npos) << page;
  EXPECT_NE(Get(server, "/").find("<a href=\"/league\">"), std::string::npos);
}

}  // namespace
