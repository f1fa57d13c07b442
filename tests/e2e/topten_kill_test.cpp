// A door killed with SIGKILL at each step of the top-ten update after a won match, one step per
// run: each of the three staged files just created, each about to be renamed into place and
// just renamed. The moment is picked by a test-only library preloaded into the real program
// (tests/preload/kill_at_step.cpp), which counts those steps and kills at the chosen one.
//
// The next call (another caller who trains, declines the ring and looks at the list) must find
// the three files agreeing with each other and with the roster, the staged files of the killed
// update gone, and the winner on the list whenever the data file had taken him in, or the list
// had shown him, when the kill came: a win is never shown and then lost.
#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

#include "door/vantry/kit.h"
#include "door/vantry/numbers.h"
#include "door/vantry/topten.h"
#include "support/caller_script.h"
#include "support/door_call.h"
#include "support/play_folder.h"
#include "support/shared_files.h"
#include "text/ascii.h"

namespace {

using support::DoorCall;

constexpr int kKilled = 128 + SIGKILL;
// Three files, each created, about to be renamed, renamed.
constexpr int kUpdateSteps = 9;
constexpr char kHeavy[] = "Heavy Kill";
constexpr char kLight[] = "Light Look";

std::vector<std::string> KillEnv(int step) {
  const char* asan = std::getenv("ASAN_OPTIONS");
  return {
      std::string("LD_PRELOAD=") + KILL_AT_STEP_LIBRARY, "BRAWLTON_KILL_FILES=BRT1",
      "BRAWLTON_KILL_AT_STEP=" + std::to_string(step),
      // The preloaded library comes before a sanitized program's runtime.
      std::string("ASAN_OPTIONS=") + (asan != nullptr ? asan : "") + ":verify_asan_link_order=0"};
}

// The heavy caller's entry in the lines of a data or plain list file, as "score" text; empty when
// he is not listed.
bool DataHolds(const std::string& data_bytes, double score) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = data_bytes.find("\r\n", start)) != std::string::npos;) {
    lines.push_back(data_bytes.substr(start, end - start));
    start = end + 2;
  }
  if (lines.size() < 11) return false;
  door::TopTenData data = door::ParseTopTenData(lines);
  for (const door::TopTenEntry& entry : data.entries) {
    if (entry.name == kHeavy && entry.score == score) return true;
  }
  return false;
}

bool PlainShows(const std::string& plain_bytes, double score) {
  const std::string score_text = door::ScoreField(score);
  std::size_t at = plain_bytes.find(std::string(". ") + kHeavy);
  if (at == std::string::npos) return false;
  std::size_t end = plain_bytes.find("\r\n", at);
  return end != std::string::npos && end >= score_text.size() &&
         plain_bytes.compare(end - score_text.size(), score_text.size(), score_text) == 0;
}

struct StepRun {
  int exit_code = -1;  // of the call whose update was aimed at
  int attempts = 0;
  std::string problems;
};

// Kills the door at `step` of the update after a win (retrying calls that lost, whose update
// changes no entry), then makes the next call and looks at what it left.
StepRun RunStep(int step) {
  StepRun run;
  const std::int16_t old_score = 1000;
  const std::int16_t new_score = old_score + 500;
  for (run.attempts = 1; run.attempts <= 8; ++run.attempts) {
    support::PlayFolder folder;
    support::WriteRoster(
        folder.path(), {support::Player("Ann", 260, 5000), support::Player("Bob", 260, 2000),
                        support::Player("Cid", 260, 1200), support::Player(kHeavy, 260, old_score),
                        support::Player(kLight, 205, 0)});
    support::WriteTopTen(folder.path(),
                         {{{5000, "Ann"}, {2000, "Bob"}, {1200, "Cid"}, {old_score, kHeavy}}});
    support::DoorSys heavy;
    heavy.user_name = kHeavy;
    folder.WriteCall(heavy);
    support::DoorCallOptions options;
    options.env = KillEnv(step);
    bool won = false;
    {
      std::unique_ptr<DoorCall> call = DoorCall::Start(folder.path(), options);
      support::Walker walker(*call, 40);
      walker.Walk(support::HeavyRoad("n"));
      won = walker.fights() > 0 && walker.won();
      run.exit_code = call->WaitExit(15).value_or(-1);
    }
    if (run.exit_code != kKilled && run.exit_code != door::kExitNormal) {
      run.problems += "exit " + std::to_string(run.exit_code) + ", VANTRY.ERR [" +
                      folder.ReadFile("VANTRY.ERR") + "]\n";
      return run;
    }
    if (!won) continue;

    // What the kill left, before the next call touches it.
    const bool committed = DataHolds(support::FileBytes(folder.PathOf("BRT1.BUL")), new_score);
    const bool shown = PlainShows(support::FileBytes(folder.PathOf("BRT1.BLT")), new_score);

    support::DoorSys light;
    light.user_name = kLight;
    folder.WriteCall(light);
    {
      std::unique_ptr<DoorCall> call = DoorCall::Start(folder.path());
      support::Walker walker(*call, 40);
      if (!walker.Walk(support::LightRoad(1, "n", "y"))) {
        run.problems += "the next call went astray: " + walker.problem() + "\n";
      }
      std::optional<int> code = call->WaitExit(15);
      if (code != door::kExitNormal) {
        run.problems += "the next call ended with " + std::to_string(code.value_or(-1)) + "\n";
      }
    }

    support::SharedFiles files = support::ReadSharedFiles(folder.path(), true);
    run.problems += files.top_ten_problems;
    for (const std::string& name : support::LeftoverTempFiles(folder.path())) {
      run.problems += "left behind: " + name + "\n";
    }
    if (!files.top_ten_problems.empty()) return run;
    bool listed = false;
    for (const door::TopTenEntry& entry : files.top_ten) {
      if (entry.name == door::kFreeName) continue;
      std::int16_t roster_score = -1;
      for (const game::PlayerRecord& record : files.roster.records) {
        if (record.name.Trimmed() == text::UpperCase(entry.name)) roster_score = record.score;
      }
      if (entry.name == kHeavy) listed = entry.score == new_score;
      const bool behind_by_the_kill = entry.name == kHeavy && entry.score == old_score;
      if (entry.score != roster_score && !(behind_by_the_kill && !committed)) {
        run.problems += "list and roster disagree on " + entry.name + "\n";
      }
    }
    if ((committed || shown) && !listed) {
      run.problems += std::string("the win was ") + (committed ? "in the data file" : "shown") +
                      " and then lost\n";
    }
    return run;
  }
  run.problems += "no win in " + std::to_string(run.attempts - 1) + " calls\n";
  return run;
}

TEST(TopTenKill, EveryStepOfTheUpdateLeavesFilesTheNextCallAgreesWith) {
  // Steps 1 to 9 kill; step 10 never comes, so that call shows the update whole.
  std::vector<StepRun> runs(kUpdateSteps + 2);
  std::vector<std::thread> threads;
  for (int step = 1; step <= kUpdateSteps + 1; ++step) {
    threads.emplace_back([&runs, step] { runs[static_cast<std::size_t>(step)] = RunStep(step); });
  }
  for (std::thread& thread : threads) thread.join();
  for (int step = 1; step <= kUpdateSteps + 1; ++step) {
    const StepRun& run = runs[static_cast<std::size_t>(step)];
    SCOPED_TRACE("kill at step " + std::to_string(step) + " (" + std::to_string(run.attempts) +
                 " calls)");
    EXPECT_EQ(run.exit_code, step <= kUpdateSteps ? kKilled : door::kExitNormal);
    EXPECT_EQ(run.problems, "");
  }
}

}  // namespace
