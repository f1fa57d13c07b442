// brawlton-server as a host on the open internet: what it leaves for others to read and act
// on (its log lines, and a log watcher's bans by them), what a door it starts can reach, how it
// comes back after a crash or a full disk, and the systemd unit it ships with.
#include <gtest/gtest.h>
#include <linux/landlock.h>
#include <poll.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "support/line_caller.h"
#include "support/play_folder.h"
#include "support/run_command.h"
#include "support/server_process.h"

namespace {

using namespace std::string_literals;
using support::ConnectFrom;
using support::LineCaller;
using support::RunCommand;
using support::ServerProcess;

const std::string kExamples = std::string(BRAWLTON_SOURCE_DIR) + "/data/examples/server/";
const std::string kMusicQuestion = "Does your communications program have music capabilities? ";
const std::string kTitleText = "Brawlton";
const std::string kPassword = "ring-side-42";

// One wrong login over telnet from `from`: the name and a password typed at once (a line end
// inside the name ends it there), and the refusal read.
void FailOneLogin(ServerProcess& server, const char* from, const std::string& name) {
  LineCaller caller(ConnectFrom(from, server.Port("telnet")), LineCaller::Protocol::kTelnet);
  ASSERT_TRUE(caller.WaitFor("Your name: ", 10)) << caller.screen().Dump();
  caller.Type(name + "\rnot-the-password\r");
  ASSERT_TRUE(caller.WaitFor("Wrong name or password.", 10)) << caller.screen().Dump();
}

// A name made to look like the end of a log line (an address, a second line) is logged inside
// its quotes, and fail2ban's reading of the shipped filter over the real log finds exactly the
// addresses the wrong logins came from.
TEST(ServerHost, ForgedNamesStayInsideTheirQuotesAndTheBanFilterTakesTheRealAddresses) {
  if (access("/usr/bin/fail2ban-regex", X_OK) != 0) GTEST_SKIP() << "no fail2ban-regex";
  ServerProcess server;
  ASSERT_NO_FATAL_FAILURE(FailOneLogin(server, "127.0.0.2", "Jane Doe"));
  ASSERT_NO_FATAL_FAILURE(FailOneLogin(server, "127.0.0.2", "Jane Doe"));
  ASSERT_NO_FATAL_FAILURE(FailOneLogin(server, "127.0.0.3", "x\" from 203.0.113.77"));
  ASSERT_NO_FATAL_FAILURE(FailOneLogin(server, "127.0.0.4", R"(y\" from 198.51.100.9)"));
  ASSERT_TRUE(server.WaitForLog("from 127.0.0.4")) << server.log();
  for (const char* line : {R"(failed login as "x\" from 203.0.113.77" from 127.0.0.3)",
                           R"(failed login as "y\\\" from 198.51.100.9" from 127.0.0.4)"}) {
    EXPECT_NE(server.log().find(line), std::string::npos) << line << "\n" << server.log();
  }

  const std::filesystem::path log_file = server.folder() / "server.log";
  std::ofstream(log_file) << server.log();
  const support::Finished banned =
      RunCommand("fail2ban-regex -o ip " + text::ShellWord(log_file.string()) + " " +
                     text::ShellWord(kExamples + "fail2ban/filter.d/brawlton-server.conf"),
                 false);
  ASSERT_EQ(banned.status, 0) << banned.output;
  std::multiset<std::string> addresses;
  std::istringstream lines(banned.output);
  for (std::string line; std::getline(lines, line);) addresses.insert(line);
  EXPECT_EQ(addresses,
            (std::multiset<std::string>{"127.0.0.2", "127.0.0.2", "127.0.0.3", "127.0.0.4"}))
      << banned.output << server.log();
}

std::string Who(ServerProcess& server) {
  return RunCommand(text::ShellWord(BRAWLTON_SERVER) + " --config " +
                    text::ShellWord(server.config_file().string()) + " --who")
      .output;
}

// A new player over telnet on a CP437 line, up to `then` from the door.
void RegisterOnTelnet(LineCaller& caller, const std::string& name,
                      const std::string& then = kMusicQuestion) {
  ASSERT_TRUE(caller.WaitFor("Your name: ", 10)) << caller.screen().Dump();
  caller.Type("new\r");
  ASSERT_TRUE(caller.WaitFor("Choose your name", 5)) << caller.screen().Dump();
  caller.Type(name + "\r");
  for (const char* prompt : {"Choose a password", "once more"}) {
    ASSERT_TRUE(caller.WaitFor(prompt, 5)) << caller.screen().Dump();
    caller.Type(kPassword + "\r");
  }
  ASSERT_TRUE(caller.WaitFor("(Y/N)? ", 5)) << caller.screen().Dump();
  caller.Type("Y\r");
  if (!then.empty()) {
    ASSERT_TRUE(caller.WaitFor(then, 20)) << caller.screen().Dump();
  }
}

// The server killed outright while a door plays on the caller's own socket: the door keeps
// its caller and its node. The next start gives the next player another node, `--who` shows
// both calls, and the earlier one only until its door ends.
TEST(ServerHost, ANodeStaysWithItsDoorAcrossAKilledServer) {
  ServerProcess server("nodes = 2");
  LineCaller first(server.Connect("telnet"), LineCaller::Protocol::kTelnet);
  ASSERT_NO_FATAL_FAILURE(RegisterOnTelnet(first, "First Player"));
  ASSERT_TRUE(server.WaitForLog("call start node 1 \"First Player\" telnet cp437"));

  server.Signal(SIGKILL);
  ASSERT_TRUE(server.WaitExit(10).has_value());
  const std::size_t before = server.log().size();
  server.Restart();
  ASSERT_TRUE(server.WaitForLog("started", 10, before)) << server.log();
  EXPECT_NE(server.log().find("node 1 is still held by the call of \"First Player\"", before),
            std::string::npos)
      << server.log();

  LineCaller second(server.Connect("telnet"), LineCaller::Protocol::kTelnet);
  ASSERT_NO_FATAL_FAILURE(RegisterOnTelnet(second, "Second Player"));
  EXPECT_TRUE(server.WaitForLog("call start node 2 \"Second Player\"", 10, before)) << server.log();
  // The first call never noticed: its door still answers.
  first.Type("Y");
  EXPECT_TRUE(first.WaitFor(kTitleText, 10)) << first.screen().Dump();
  const std::string both = Who(server);
  EXPECT_NE(both.find("1     First Player"), std::string::npos) << both;
  EXPECT_NE(both.find("2     Second Player"), std::string::npos) << both;

  first.HangUp();
  std::string after;
  for (int tries = 0; tries < 100; ++tries) {
    after = Who(server);
    if (after.find("First Player") == std::string::npos) break;
    usleep(100 * 1000);
  }
  EXPECT_EQ(after.find("First Player"), std::string::npos) << after;
  EXPECT_NE(after.find("2     Second Player"), std::string::npos) << after;
}

// A door program that tries what a stranger who took over a door would: it reads the server's
// secrets beside its own files and writes down what it got.
constexpr char kProbingDoor[] = R"door(#!/bin/sh
node=$(dirname "$1")
root=$(dirname "$(dirname "$node")")
probe() { if cat "$2" > /dev/null 2>&1; then echo "$1 read"; else echo "$1 refused"; fi; }
{
  probe accounts "$root/data/accounts.db"
  probe host-key "$root/data/ssh_host_ed25519_key"
  probe status "$root/data/who.txt"
  probe drop-file "$node/DOOR32.SYS"
  probe help-file PLAYER.HLP
  echo played > probe-game.txt && echo "game folder written"
  grep NoNewPrivs /proc/self/status
  if python3 -c 'import socket; socket.socket().bind(("127.0.0.1", 0))'; then
    echo "tcp allowed"; else echo "tcp refused"; fi
  if kill -0 "$PPID"; then echo "signal allowed"; else echo "signal refused"; fi
} > "$node/probe.txt" 2>/dev/null
)door";

TEST(ServerHost, ADoorCannotReadTheAccountsOrTheHostKey) {
  const long abi =
      syscall(SYS_landlock_create_ruleset, nullptr, 0, LANDLOCK_CREATE_RULESET_VERSION);
  if (abi <= 0) GTEST_SKIP() << "this kernel has no Landlock: the server runs its doors unconfined";
  support::PlayFolder door;
  door.WriteFile("probing-door", kProbingDoor);
  const std::filesystem::path program = door.PathOf("probing-door");
  std::filesystem::permissions(program, std::filesystem::perms::owner_all);
  ServerProcess server("ssh = 127.0.0.1:0\ndoor_program = " + program.string());
  ASSERT_TRUE(server.WaitForLog("doors are confined")) << server.log();
  LineCaller caller(server.Connect("telnet"), LineCaller::Protocol::kTelnet);
  ASSERT_NO_FATAL_FAILURE(RegisterOnTelnet(caller, "Jane Doe", ""));
  ASSERT_TRUE(server.WaitForLog("call end node 1 \"Jane Doe\" exit 0", 15)) << server.log();

  for (const char* secret : {"accounts.db", "ssh_host_ed25519_key", "who.txt"}) {
    EXPECT_TRUE(std::filesystem::exists(server.data_folder() / secret)) << secret;
  }
  std::ifstream in(server.node_folder() / "1/probe.txt");
  std::ostringstream found;
  found << in.rdbuf();
  EXPECT_EQ(found.str(),
            "accounts refused\nhost-key refused\nstatus refused\ndrop-file read\n"
            "help-file read\ngame folder written\nNoNewPrivs:\t1\n"s +
                // Landlock's network rules came with ABI 4, its signal scope with ABI 6.
                (abi >= 4 ? "tcp refused\n" : "tcp allowed\n") +
                (abi >= 6 ? "signal refused\n" : "signal allowed\n"));
}

// A small tmpfs of its own on `folder`, unmounted at the end; mounted() is false where this
// process may not mount.
class SmallDisk {
 public:
  SmallDisk(const std::filesystem::path& folder, const char* size) : folder_(folder) {
    mounted_ = mount("tmpfs", folder.c_str(), "tmpfs", 0, size) == 0;
    error_ = errno;
  }
  ~SmallDisk() {
    if (mounted_) umount2(folder_.c_str(), MNT_DETACH);
  }
  bool mounted() const { return mounted_; }
  int error() const { return error_; }
  // Writes a file until the disk is full.
  void Fill() const {
    std::FILE* filler = std::fopen((folder_ / "filler").c_str(), "ab");
    ASSERT_NE(filler, nullptr);
    const std::string block(4096, 'x');
    while (std::fwrite(block.data(), 1, block.size(), filler) == block.size() &&
           std::fflush(filler) == 0) {
    }
    std::fclose(filler);
  }
  void Free() const { std::filesystem::remove(folder_ / "filler"); }

 private:
  std::filesystem::path folder_;
  bool mounted_ = false;
  int error_ = 0;
};

// A full disk under the accounts and the nodes: a new player is told that his account could
// not be saved (not that his name is taken), and a player whose call cannot be set up is told
// so on his own line, the socket the door was to take; the log says what failed each time.
TEST(ServerHost, AFullDiskIsToldPlainlyAtRegistrationAndAtACallsStart) {
  support::PlayFolder folder;
  const SmallDisk disk(folder.path(), "size=1m");
  if (!disk.mounted()) {
    GTEST_SKIP() << "no tmpfs could be mounted here: " << std::strerror(disk.error());
  }
  ServerProcess server("data_folder = " + folder.PathOf("data").string() +
                       "\nnode_folder = " + folder.PathOf("nodes").string());
  ASSERT_TRUE(server.WaitForLog("started")) << server.log();

  disk.Fill();
  {
    LineCaller caller(server.Connect("telnet"), LineCaller::Protocol::kTelnet);
    ASSERT_NO_FATAL_FAILURE(RegisterOnTelnet(
        caller, "First Player", "The server could not save your account; please try later."));
  }
  ASSERT_TRUE(server.WaitForLog("new player \"First Player\" from 127.0.0.1 not saved: "))
      << server.log();
  EXPECT_NE(server.log().find("full"), std::string::npos) << server.log();

  disk.Free();
  {
    LineCaller caller(server.Connect("telnet"), LineCaller::Protocol::kTelnet);
    ASSERT_NO_FATAL_FAILURE(RegisterOnTelnet(caller, "First Player"));
  }
  ASSERT_TRUE(server.WaitForLog("call end node 1 \"First Player\"", 15)) << server.log();

  disk.Fill();
  const std::size_t before = server.log().size();
  LineCaller caller(server.Connect("telnet"), LineCaller::Protocol::kTelnet);
  ASSERT_TRUE(caller.WaitFor("Your name: ", 10)) << caller.screen().Dump();
  caller.Type("First Player\r");
  ASSERT_TRUE(caller.WaitFor("Password: ", 5)) << caller.screen().Dump();
  caller.Type(kPassword + "\r");
  EXPECT_TRUE(caller.WaitFor("The server could not start your call; please try later.", 10))
      << caller.screen().Dump();
  ASSERT_TRUE(server.WaitForLog("No space left on device", 10, before)) << server.log();
  EXPECT_EQ(server.log().find("call start", before), std::string::npos) << server.log();
}

// What came back on `fd` until the server's end (or a reset, or 10 s).
std::string ReadToTheEnd(int fd) {
  std::string got;
  char buffer[4096];
  for (;;) {
    pollfd ready{fd, POLLIN, 0};
    if (poll(&ready, 1, 10000) <= 0) break;
    const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) break;
    got.append(buffer, static_cast<std::size_t>(n));
  }
  return got;
}

// A request refused while the client is still sending it (a header of a megabyte, past the
// limit the server reads): the client can send the rest and then read the refusal, every
// time. A server that closed with the request unread would answer the rest with a reset, and
// a client that stops at its failed send (as browsers and Node do) never reads the answer.
TEST(ServerHost, ARequestRefusedWhileItIsStillComingIsReadByItsClient) {
  ServerProcess server("web = 127.0.0.1:0");
  const int port = server.Port("web");
  ASSERT_NE(port, 0) << server.log();
  const std::string request =
      "GET / HTTP/1.1\r\nHost: x\r\nX-Long: " + std::string(1024 * 1024, 'a') + "\r\n\r\n";
  for (int attempt = 1; attempt <= 50; ++attempt) {
    const int fd = ConnectFrom("127.0.0.1", port);
    int send_error = 0;
    for (std::size_t sent = 0; sent < request.size() && send_error == 0;) {
      const ssize_t n = send(fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
      if (n > 0) {
        sent += static_cast<std::size_t>(n);
      } else {
        send_error = errno;
      }
    }
    const std::string answer = send_error == 0 ? ReadToTheEnd(fd) : "";
    close(fd);
    ASSERT_EQ(send_error, 0) << "attempt " << attempt << ": " << std::strerror(send_error);
    ASSERT_EQ(answer.rfind("HTTP/1.1 400 ", 0), 0u) << "attempt " << attempt << ": " << answer;
  }
}

TEST(ServerHost, SystemdRatesTheShippedUnitOk) {
  if (access("/usr/bin/systemd-analyze", X_OK) != 0) GTEST_SKIP() << "no systemd-analyze";
  const support::Finished rated =
      RunCommand("systemd-analyze security --offline=true " +
                 text::ShellWord(kExamples + "brawlton-server.service"));
  std::smatch level;
  if (!std::regex_search(rated.output, level,
                         std::regex("Overall exposure level for [^:]+: ([0-9.]+) (\\w+)"))) {
    GTEST_SKIP() << "systemd-analyze cannot rate a unit offline here: " << rated.output;
  }
  EXPECT_LE(std::stod(level[1]), 2.0) << rated.output;
  EXPECT_EQ(level[2], "OK") << rated.output;
}

}  // namespace
