// Whole calls of the game with a hostile caller: whenever the door waits for an answer (a
// question, an ENTER prompt, the holds menu, the training menu, the top-ten offer) the caller
// sends random bytes, a flood of one key, a flood of ENTER, or lines of 10 KB, and types the
// same garbage ahead into the door's pauses; after a budget of bytes the caller goes silent.
// Callers of three kinds meet different prompts: a new caller (the enrolment questions), a
// light wrestler (the weight gate and training) and a heavy one (straight into the match).
// However the game took the bytes, the call must end the normal way (the caller's silence, the
// time limit or the game's own end), hand the drop file back whole, leave the roster whole
// with at most one new record, and never keep more of an answer than its bound.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "door/vantry/kit.h"
#include "door/vantry/state.h"
#include "game/brt1/main_flow.h"
#include "game/brt1/roster.h"
#include "support/shared_files.h"
#include "support/sim_call.h"

namespace {

using support::SimCall;

// GetInput keeps no more of an answer without a length limit.
constexpr std::size_t kAnswerBound = 4096;

struct Hostility {
  const char* name;
  std::size_t budget;  // bytes the caller sends in all before going silent
  std::function<std::string(std::mt19937&, int burst)> burst;
};

std::string RandomBytes(std::mt19937& random, std::size_t count) {
  std::uniform_int_distribution<int> byte(0, 255);
  std::string bytes;
  for (std::size_t i = 0; i < count; ++i) bytes.push_back(static_cast<char>(byte(random)));
  return bytes;
}

// Letters without a blank, so that no word wrap cuts the line short.
std::string LongLine(int burst) {
  std::string line;
  for (int i = 0; i < 10 * 1024; ++i) line.push_back(static_cast<char>('a' + (i + burst) % 26));
  return line + "\r";
}

// The budgets are small beside the e2e flood of megabytes: at a one-key prompt every byte is
// an answer that the door meets with a new screen, so each byte here costs a screenful.
const Hostility kHostilities[] = {
    {"random bytes", 32 * 1024, [](std::mt19937& r, int) { return RandomBytes(r, 512); }},
    {"a flood of one key without ENTER", 8 * 1024,
     [](std::mt19937&, int) { return std::string(4096, 'x'); }},
    {"a flood of ENTER", 8 * 1024, [](std::mt19937&, int) { return std::string(4096, '\r'); }},
    {"lines of 10 KB", 30 * 1024, [](std::mt19937&, int burst) { return LongLine(burst); }},
    {"lines of 10 KB of words", 30 * 1024,
     [](std::mt19937& r, int burst) {
       std::string line = LongLine(burst);
       for (std::size_t at = 7; at < line.size(); at += 5 + r() % 9) line[at] = ' ';
       return line;
     }},
    {"answers buried in noise", 32 * 1024,
     [](std::mt19937& r, int) { return RandomBytes(r, 200) + "\rY\rN\r1\rM\r2\r\x1b[A\r"; }},
};

game::PlayerRecord Wrestler(std::int16_t weight) {
  game::PlayerRecord record;
  record.name.Set("JOHN SMITH");  // the caller of the default DOOR.SYS
  record.height.Set("6'1''");
  record.age.Set("28");
  record.nickname.Set("THE HAMMER");
  record.weight = weight;
  record.score = 1000;
  return record;
}

// Every kind of garbage in a whole call of a caller whose roster is `records`.
void PlayHostileCalls(const std::vector<game::PlayerRecord>& records) {
  for (const Hostility& hostility : kHostilities) {
    SCOPED_TRACE(hostility.name);
    SimCall call;
    call.folder.WriteCall();
    call.folder.CopyHelpFile();
    call.folder.WriteFile("Users.Dat", support::RosterBytes(records));
    call.expect_script_done = false;
    std::mt19937 random(20241224);
    std::size_t sent = 0;
    int bursts = 0;
    std::size_t longest_answer = 0;
    std::size_t most_events = 0;
    // In place of the harness's script: feeds the caller's terminal (which answers the ANSI
    // query) and sends the next garbage whenever the door waits, for an answer or in a pause
    // (typed ahead), a moment later as bytes take time on a line.
    const std::function<bool()> hostile = [&] {
      call.Pump();
      longest_answer = std::max(longest_answer, door::state.input_text.size());
      most_events = std::max(most_events, door::kit.pending.size() + door::kit.local_keys.size());
      if (sent >= hostility.budget) return false;
      std::string burst = hostility.burst(random, bursts++);
      sent += burst.size();
      call.sim.line.Inject(burst, call.sim.clock.now() + 0.01);
      return false;  // nothing due yet: the waiter moves the clock on to the bytes
    };
    const int code = call.Run([&] {
      call.sim.waiter.SetIdleHook(hostile);
      game::Brt1Main();
    });

    EXPECT_EQ(code, door::kExitNormal);
    EXPECT_LE(longest_answer, kAnswerBound);
    EXPECT_LE(most_events, static_cast<std::size_t>(door::kEventCount));
    EXPECT_FALSE(call.folder.Exists("VANTRY.ERR")) << call.folder.ReadFile("VANTRY.ERR");
    const std::string roster = call.folder.ReadFile("Users.Dat");
    EXPECT_EQ(roster.size() % game::kRecordSize, 0u);
    EXPECT_LE(roster.size(), (records.size() + 1) * game::kRecordSize) << "one enrolment at most";
    if (!records.empty()) {
      EXPECT_EQ(roster.substr(0, 10), "JOHN SMITH") << "the record kept";
    }
    const std::string drop_file = call.folder.ReadFile("DOOR.SYS");
    EXPECT_EQ(std::count(drop_file.begin(), drop_file.end(), '\n'), 52) << "written back whole";
    // The caller's terminal took everything the door sent, up to the end of the call.
    const std::string& output = call.sim.line.sent();
    EXPECT_TRUE(output.find("Keyboard timeout") != std::string::npos ||
                output.find("Thank you for using") != std::string::npos)
        << call.caller.Dump();
  }
}

TEST(HostileCallerCall, ANewCallerAtTheEnrolmentQuestions) { PlayHostileCalls({}); }

TEST(HostileCallerCall, ALightWrestlerAtTheWeightGateAndTraining) {
  PlayHostileCalls({Wrestler(240)});
}

TEST(HostileCallerCall, AHeavyWrestlerAtTheHoldsOfTheMatch) { PlayHostileCalls({Wrestler(300)}); }

// The harness itself: the caller's terminal takes a door's megabytes of text in one look.
TEST(HostileCallerCall, TheCallersTerminalTakesMegabytesInOneLook) {
  support::CallerScreen screen;
  screen.Feed(std::string(3 * 1024 * 1024, 'x') + "\r\nend");
  EXPECT_EQ(screen.Text(24, 1, 3), "end");
}

}  // namespace
