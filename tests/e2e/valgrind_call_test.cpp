// One whole call of the real program under valgrind on a pseudo-terminal, when the environment
// asks for it (BRAWLTON_VALGRIND=1, as scripts/test.sh does for the plain build): a light
// wrestler with the music on trains one set, wrestles, quits the match, looks at the top ten
// and hangs up the normal way. valgrind must find no invalid access and no leak: it ends the
// program with exit code 1 on any error, so the call's exit code must stay 0.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "door/vantry/kit.h"
#include "game/brt1/roster.h"
#include "support/play_folder.h"
#include "support/program_call.h"
#include "support/sanitized.h"

namespace {

using support::kSanitized;

using support::PlayFolder;
using support::PtyCall;
using support::PtyOptions;

struct Step {
  std::string wait_for;
  std::string type;
  double seconds;  // real time allowed, valgrind's slowness included
};

TEST(ValgrindCall, AWholeCallHasNoInvalidAccessAndNoLeak) {
  const char* wanted = std::getenv("BRAWLTON_VALGRIND");
  if (wanted == nullptr || std::string(wanted) != "1") {
    GTEST_SKIP() << "set BRAWLTON_VALGRIND=1 to run the call under valgrind";
  }
  if (kSanitized) GTEST_SKIP() << "valgrind cannot run a program built with AddressSanitizer";

  PlayFolder folder;
  folder.WriteCall();
  game::PlayerRecord record;
  record.name.Set("JOHN SMITH");
  record.height.Set("6'1''");
  record.age.Set("28");
  record.nickname.Set("THE HAMMER");
  record.weight = 247;  // one set of squats from the ring
  record.score = 1000;
  const game::RecordBytes bytes = game::EncodeRecord(record);
  folder.WriteFile("Users.Dat", std::string(bytes.begin(), bytes.end()));

  PtyOptions options;
  options.binary = "/usr/bin/valgrind";
  options.args = {"--quiet",           "--error-exitcode=1",
                  "--leak-check=full", "--log-file=" + folder.PathOf("valgrind.log").string(),
                  BRAWLTON_BINARY,     support::kConfigName};
  PtyCall call(folder.path(), options);
  const std::vector<Step> steps = {
      {"music capabilities?", "y", 60},
      {"instructions? (Y/N)", "n", 60},
      {"lift weights? (y/n)", "y", 30},
      {"Lift: ", "1\r", 30},
      {"Wow, what a set!!!", "", 60},
      {"Lift: ", "15\r", 30},
      {"Press <ENTER> to Continue", "\r", 60},
      {"Hold: ", "1\r", 30},
      {"Hold: ", "22\r", 30},
      {"Top Ten List? [Y/n]", "y", 60},
      {"Press", "\r", 30},
  };
  for (const Step& step : steps) {
    ASSERT_TRUE(call.WaitFor(step.wait_for, step.seconds))
        << "waiting for \"" << step.wait_for << "\"\n"
        << call.screen().Dump() << folder.ReadFile("valgrind.log");
    if (!step.type.empty()) call.Type(step.type);
  }
  EXPECT_EQ(call.WaitExit(120), door::kExitNormal) << folder.ReadFile("valgrind.log");
  EXPECT_TRUE(folder.Exists("valgrind.log")) << "valgrind ran the program";
  EXPECT_EQ(folder.ReadFile("valgrind.log"), "") << "valgrind's report";
  EXPECT_TRUE(call.screen().Contains("Thank you for using")) << call.screen().Dump();
}

}  // namespace
