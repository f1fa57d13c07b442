// The league's command line: every mistake is one line that says what is wrong (exit 2), and
// nothing of the league is made by a refused command.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/sim/sim.h"
#include "support/play_folder.h"
#include "support/sysop_in_process.h"
#include "sysop/commands.h"

namespace {

namespace fs = std::filesystem;

// Each case gets a PlayFolder of its own, so the checks for league files at the end speak for that
// one command and not for an earlier case.
TEST(LeagueCommands, MistakesAreOneLineAndMakeNothing) {
  // A well-formed key line, a tag and 64 hex digits: the cases that pass it are refused for
  // something else, such as the send-to address, and not with the "no key line" that HUB1:xyz
  // gets.
  const std::string key = "HUB1:" + std::string(64, 'a');
  struct Case {
    std::vector<std::string> args;
    const char* said;
  };
  const std::vector<Case> cases = {
      {{"league"}, "league takes init"},
      {{"league", "imprt"}, "did you mean \"import\""},
      {{"league", "show"}, "no league yet: run league init"},
      {{"league", "init", "--hub", "--inbound", "in"}, "needs --tag TAG"},
      {{"league", "init", "--tag", "TOOLONGTAG", "--hub", "--inbound", "in"}, "1 to 8 letters"},
      {{"league", "init", "--tag", "../X", "--hub", "--inbound", "in"}, "1 to 8 letters"},
      {{"league", "init", "--tag", "HUB1", "--hub"}, "needs --inbound"},
      {{"league", "init", "--tag", "BRD2", "--inbound", "in"}, "needs the hub's key line"},
      {{"league", "init", "--tag", "BRD2", "--inbound", "in", "--hub-key", "HUB1:xyz", "--send-to",
        "/srv/hub"},
       "no key line"},
      {{"league", "init", "--tag", "BRD2", "--inbound", "in", "--hub-key", key, "--send-to",
        "hub.example.org"},
       "neither an FTN address"},
      {{"league", "init", "--tag", "BRD2", "--inbound", "in", "--hub-key", key, "--send-to",
        "99:1/1"},
       "needs binkd's --outbound"},
      {{"league", "init", "--tag", "HUB1", "--hub", "--hub-key", key, "--inbound", "in"},
       "the hub has no hub"},
  };
  platform::sim::SimClock clock;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.said);
    support::PlayFolder folder;
    const support::SysopRun run = support::RunSysopIn(folder, c.args, clock);
    EXPECT_EQ(run.code, sysop::kExitFailed);
    EXPECT_NE(run.err.find(c.said), std::string::npos) << run.err;
    // The first line break must be the last byte, which makes the message exactly one line. An
    // empty text would pass here, since 0 - 1 wraps round to npos, but the search for c.said above
    // already fails on it.
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
    EXPECT_FALSE(fs::exists(folder.PathOf("league/league.cfg")));
    EXPECT_FALSE(fs::exists(folder.PathOf("league/secret.key")));
  }
}

}  // namespace
