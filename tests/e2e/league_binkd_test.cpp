// The league carried by real binkd mailers: three boards on loopback in the private zone 99,
// each with a binkd of its own (the hub 99:1/1, the members 99:1/2 and 99:1/3), each a door's
// folder where the real door played calls with wins. The members sync, poll the hub, the hub
// imports, the members poll again and import: both members' BRT1L.BLT and BRT1LG.BLT list the
// wrestlers of both boards byte for byte in the top-ten layout; a second round after another
// win updates them; an old packet sent again and a tampered one change nothing and land in the
// hub's quarantine.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "door/vantry/topten.h"
#include "support/league_boards.h"
#include "support/shared_files.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using support::LeagueBoard;
using support::LeagueBoards;
using support::LeagueSysop;

// A port on loopback that nobody listens on now.
int FreePort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  ::close(fd);
  return ntohs(address.sin_port);
}

struct Link {
  const LeagueBoard* to;
  int port;
  std::string password;
};

// The board's binkd configuration: its address in the league's domain (zone 99, whose outbound
// is the board's outbound folder, as docs/league.md sets it up), listening on `port`, its files
// into the board's inbound, and the nodes it talks to.
fs::path WriteBinkdConfig(const LeagueBoard& board, int port, const std::vector<Link>& links) {
  const fs::path folder = board.folder.PathOf("binkd");
  fs::create_directories(folder / "insecure");
  fs::create_directories(folder / "partial");
  std::ofstream config(folder / "binkd.cfg");
  config << "domain league " << board.outbound().string() << " 99\n"
         << "address " << board.address << "@league\n"
         << "sysname \"" << board.tag << "\"\nsysop \"Test Sysop\"\nlocation \"Loopback\"\n"
         << "nodeinfo 115200,TCP,BINKP\n"
         << "log " << (folder / "binkd.log").string() << "\nloglevel 4\n"
         << "iport " << port << "\nbindaddr 127.0.0.1\n"
         << "inbound " << board.inbound().string() << "\n"
         << "inbound-nonsecure " << (folder / "insecure").string() << "\n"
         << "temp-inbound " << (folder / "partial").string() << "\n";
  for (const Link& link : links) {
    config << "node " << link.to->address << "@league 127.0.0.1:" << link.port << " "
           << link.password << "\n";
  }
  return folder / "binkd.cfg";
}

// A binkd daemon answering calls, stopped at the end.
class Daemon {
 public:
  explicit Daemon(const fs::path& config) {
    const std::string path = config.string();
    char* argv[] = {const_cast<char*>("binkd"), const_cast<char*>("-s"), const_cast<char*>("-q"),
                    const_cast<char*>(path.c_str()), nullptr};
    if (::posix_spawnp(&pid_, "binkd", nullptr, nullptr, argv, environ) != 0) pid_ = -1;
  }
  ~Daemon() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
  }
  Daemon(const Daemon&) = delete;
  Daemon& operator=(const Daemon&) = delete;
  bool running() const { return pid_ > 0 && ::waitpid(pid_, nullptr, WNOHANG) == 0; }

 private:
  pid_t pid_ = -1;
};

// The member's binkd calls the hub once: its files go, the hub's files for it come.
void Poll(const fs::path& config) {
  support::Finished poll = support::RunCommand("timeout 60 binkd -p -q -P 99:1/1@league " +
                                               text::ShellWord(config.string()));
  EXPECT_EQ(poll.status, 0) << poll.output;
}

void Ok(const LeagueBoard& board, const std::vector<std::string>& args) {
  support::Finished done = LeagueSysop(board, args);
  EXPECT_EQ(done.status, 0) << board.tag << " " << args[1] << ": " << done.output;
}

door::TopTenFiles ExpectedLists(const LeagueBoard& hub,
                                const std::vector<door::TopTenEntry>& places) {
  const std::string table = hub.folder.ReadFile("league/table.ltb");
  const std::time_t made = std::stoll(table.substr(table.find("\ntime ") + 6));
  std::tm local{};
  ::localtime_r(&made, &local);
  door::TopTenData data;
  data.list_name = "BRT1L.BLT";
  for (std::size_t i = 0; i < places.size(); ++i) data.entries[i] = places[i];
  return door::RenderTopTen(data, "Brawlton League",
                            {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday},
                            {local.tm_hour, local.tm_min, local.tm_sec, 0});
}

std::vector<fs::path> FilesIn(const fs::path& folder) {
  std::vector<fs::path> files;
  if (!fs::exists(folder)) return files;
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.is_regular_file()) files.push_back(entry.path());
  }
  return files;
}

TEST(LeagueBinkd, ThreeBoardsTwoRoundsAReplayAndATamperedPacket) {
  if (::system("command -v binkd >/dev/null") != 0) GTEST_SKIP() << "binkd is not installed";
  LeagueBoards boards(LeagueBoards::Transport::kBinkd);
  ASSERT_EQ(boards.problems, "");
  const int hub_port = FreePort(), brd2_port = FreePort(), brd3_port = FreePort();
  const fs::path hub_config =
      WriteBinkdConfig(boards.hub, hub_port,
                       {{&boards.brd2, brd2_port, "pass2"}, {&boards.brd3, brd3_port, "pass3"}});
  const fs::path brd2_config =
      WriteBinkdConfig(boards.brd2, brd2_port, {{&boards.hub, hub_port, "pass2"}});
  const fs::path brd3_config =
      WriteBinkdConfig(boards.brd3, brd3_port, {{&boards.hub, hub_port, "pass3"}});
  Daemon hub_binkd(hub_config), brd2_binkd(brd2_config), brd3_binkd(brd3_config);

  // The members' wrestlers, heavy enough for the ring, each win one call of the real door.
  support::WriteRoster(boards.brd2.folder.path(), {support::Player("Jane Doe", 260, 1000)});
  support::WriteRoster(boards.brd3.folder.path(), {support::Player("Big Al", 300, 1500)});
  ASSERT_TRUE(support::WinOneCall(boards.brd2, "Jane Doe"));
  ASSERT_TRUE(support::WinOneCall(boards.brd3, "Big Al"));
  ASSERT_TRUE(hub_binkd.running());

  auto round = [&] {
    Ok(boards.brd2, {"league", "sync"});
    Ok(boards.brd3, {"league", "sync"});
    Poll(brd2_config);
    Poll(brd3_config);
    Ok(boards.hub, {"league", "import"});
    Poll(brd2_config);
    Poll(brd3_config);
    Ok(boards.brd2, {"league", "import"});
    Ok(boards.brd3, {"league", "import"});
  };
  round();
  door::TopTenFiles expected =
      ExpectedLists(boards.hub, {{2000, "BIG AL [BRD3]"}, {1500, "JANE DOE [BRD2]"}});
  for (const LeagueBoard* member : {&boards.brd2, &boards.brd3}) {
    EXPECT_EQ(member->folder.ReadFile("BRT1L.BLT"), expected.plain) << member->tag;
    EXPECT_EQ(member->folder.ReadFile("BRT1LG.BLT"), expected.coloured) << member->tag;
  }
  // The packet of BRD2 that the first round carried, for the replay.
  const std::string first_packet = boards.hub.folder.ReadFile("league/boards/BRD2.LSP");
  ASSERT_NE(first_packet.find("JANE DOE\tTHE TESTER\t1500\n"), std::string::npos) << first_packet;

  // Jane wins again: the second round carries her 2000, level with Big Al, whose name ranks
  // first on equal scores.
  ASSERT_TRUE(support::WinOneCall(boards.brd2, "Jane Doe"));
  round();
  expected = ExpectedLists(boards.hub, {{2000, "BIG AL [BRD3]"}, {2000, "JANE DOE [BRD2]"}});
  for (const LeagueBoard* member : {&boards.brd2, &boards.brd3}) {
    EXPECT_EQ(member->folder.ReadFile("BRT1L.BLT"), expected.plain) << member->tag;
    EXPECT_EQ(member->folder.ReadFile("BRT1LG.BLT"), expected.coloured) << member->tag;
  }
  const std::string table = boards.hub.folder.ReadFile("league/table.ltb");

  // BRD2's mailer carries the first packet again and a copy of its newest with a score raised.
  std::string tampered = boards.hub.folder.ReadFile("league/boards/BRD2.LSP");
  tampered.replace(tampered.find("\t2000\n"), 6, "\t9000\n");
  const fs::path again = boards.brd2.folder.PathOf("again");
  fs::create_directories(again);
  std::ofstream(again / "0000000A.LSP", std::ios::binary) << first_packet;
  std::ofstream(again / "0000000B.LSP", std::ios::binary) << tampered;
  std::ofstream(boards.brd2.outbound() / "00010001.flo", std::ios::app)
      << "^" << (again / "0000000A.LSP").string() << "\n^" << (again / "0000000B.LSP").string()
      << "\n";
  Poll(brd2_config);
  support::Finished hub_import = LeagueSysop(boards.hub, {"league", "import"});
  EXPECT_EQ(hub_import.status, 1) << hub_import.output;
  EXPECT_NE(hub_import.output.find("0000000A.LSP: sequence 1 of board BRD2 is older"),
            std::string::npos)
      << hub_import.output;
  EXPECT_NE(hub_import.output.find("0000000B.LSP: bad signature for board BRD2"), std::string::npos)
      << hub_import.output;
  EXPECT_EQ(boards.hub.folder.ReadFile("league/table.ltb"), table);
  EXPECT_EQ(boards.hub.folder.ReadFile("league/quarantine/0000000A.LSP"), first_packet);
  EXPECT_EQ(boards.hub.folder.ReadFile("league/quarantine/0000000B.LSP"), tampered);
  // No table went out.
  EXPECT_TRUE(FilesIn(boards.hub.outbound()).empty());
}

}  // namespace
