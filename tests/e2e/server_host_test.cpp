// brawlton-server as a host on the open internet: what it leaves for others to read and act
// on (its log lines, and a log watcher's bans by them), what a door it starts can reach, how it
// comes back after a crash or a full disk, and the systemd unit it ships with.
#include <gtest/gtest.h>
#include <unistd.h>

#include <regex>
#include <string>

#include "support/run_command.h"

namespace {

using support::RunCommand;
using support::ShellQuoted;

const std::string kExamples = std::string(BRAWLTON_SOURCE_DIR) + "/data/examples/server/";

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
