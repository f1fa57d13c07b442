// brawlton-server as a host on the open internet: what it leaves for others to read and act
// on (its log lines, and a log watcher's bans by them), what a door it starts can reach, how it
// comes back after a crash or a full disk, and the systemd unit it ships with.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "support/line_caller.h"
#include "support/run_command.h"
#include "support/server_process.h"

namespace {

using support::ConnectFrom;
using support::LineCaller;
using support::RunCommand;
using support::ServerProcess;
using support::ShellQuoted;

const std::string kExamples = std::string(BRAWLTON_SOURCE_DIR) + "/data/examples/server/";

// One wrong login over telnet from `from`: the name, a password, and the refusal read.
void FailOneLogin(ServerProcess& server, const char* from, const std::string& name) {
  LineCaller caller(ConnectFrom(from, server.Port("telnet")), LineCaller::Protocol::kTelnet);
  ASSERT_TRUE(caller.WaitFor("Your name: ", 10)) << caller.screen().Dump();
  caller.Type(name + "\r");
  ASSERT_TRUE(caller.WaitFor("Password: ", 5)) << caller.screen().Dump();
  caller.Type("not-the-password\r");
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
  ASSERT_NO_FATAL_FAILURE(
      FailOneLogin(server, "127.0.0.4",
                   "y\\\" from 198.51.100.9\x1b[2J\n2027-01-01 00:00:00 brawlton-server: "
                   "failed login as \"z\" from 192.0.2.1"));
  ASSERT_TRUE(server.WaitForLog("from 127.0.0.4")) << server.log();
  EXPECT_NE(server.log().find(R"(failed login as "x\" from 203.0.113.77" from 127.0.0.3)"),
            std::string::npos)
      << server.log();

  const std::filesystem::path log_file = server.folder() / "server.log";
  std::ofstream(log_file) << server.log();
  const support::Finished banned =
      RunCommand("fail2ban-regex -o ip " + ShellQuoted(log_file.string()) + " " +
                     ShellQuoted(kExamples + "fail2ban/filter.d/brawlton-server.conf"),
                 false);
  ASSERT_EQ(banned.status, 0) << banned.output;
  std::multiset<std::string> addresses;
  std::istringstream lines(banned.output);
  for (std::string line; std::getline(lines, line);) addresses.insert(line);
  EXPECT_EQ(addresses,
            (std::multiset<std::string>{"127.0.0.2", "127.0.0.2", "127.0.0.3", "127.0.0.4"}))
      << banned.output << server.log();
}

TEST(ServerHost, SystemdRatesTheShippedUnitOk) {
  if (access("/usr/bin/systemd-analyze", X_OK) != 0) GTEST_SKIP() << "no systemd-analyze";
  const support::Finished rated = RunCommand("systemd-analyze security --offline=true " +
                                             ShellQuoted(kExamples + "brawlton-server.service"));
  std::smatch level;
  if (!std::regex_search(rated.output, level,
                         std::regex("Overall exposure level for [^:]+: ([0-9.]+) (\\w+)"))) {
    GTEST_SKIP() << "systemd-analyze cannot rate a unit offline here: " << rated.output;
  }
  EXPECT_LE(std::stod(level[1]), 2.0) << rated.output;
  EXPECT_EQ(level[2], "OK") << rated.output;
}

}  // namespace
