// Whole calls of a caller who presses the arrows, Home and F1-F10 of xterm, vt220 and the Linux
// console (and whose terminal sends a late cursor report) before every answer: at the one-key
// questions, the enrolment answers, the training and holds menus, the ENTER prompts, the help
// file's page prompt, the top-ten offer and a sysop's chat. The call must be byte for byte the
// call of a caller who typed only the answers: nothing of the keys echoed or stored, and the
// answer after them taken as it was typed.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "door/vantry/random.h"
#include "game/brt1/main_flow.h"
#include "support/caller_script.h"
#include "support/shared_files.h"
#include "support/sim_call.h"
#include "support/terminal_keys.h"
#include "sysop_call.h"

namespace {

using support::SimCall;
namespace prompt = support::prompt;

struct Played {
  int code = 0;
  std::string sent;    // everything the caller's terminal got
  std::string roster;  // Users.Dat at the end
  std::string drop_file;
};

// Plays `road` (the steps that answer), every answer after `keys`.
Played Play(const support::Road& road, const std::vector<game::PlayerRecord>& records,
            const std::string& keys) {
  door::SeedRandom(20261224);  // both calls draw the same opponent and outcomes
  SimCall call;
  call.folder.WriteCall();
  call.folder.CopyHelpFile();
  if (!records.empty()) call.folder.WriteFile("Users.Dat", support::RosterBytes(records));
  for (const support::Step& step : road) {
    if (step.type.empty()) continue;
    call.When(step.wait.front(), keys + step.type);
  }
  Played played;
  played.code = call.Run([] { game::Brt1Main(); });
  EXPECT_TRUE(call.ScriptDone()) << call.PendingStep() << "\n" << call.caller.Dump();
  played.sent = call.sim.line.sent();
  played.roster = call.folder.ReadFile("Users.Dat");
  played.drop_file = call.folder.ReadFile("DOOR.SYS");
  return played;
}

void ExpectSameCall(const support::Road& road, const std::vector<game::PlayerRecord>& records) {
  const Played plain = Play(road, records, "");
  const Played pressed = Play(road, records, support::AllTerminalKeys());
  EXPECT_EQ(plain.code, door::kExitNormal);
  EXPECT_EQ(pressed.code, plain.code);
  EXPECT_EQ(pressed.roster, plain.roster);
  EXPECT_EQ(pressed.drop_file, plain.drop_file);
  const std::size_t at = static_cast<std::size_t>(
      std::mismatch(plain.sent.begin(), plain.sent.end(), pressed.sent.begin(), pressed.sent.end())
          .first -
      plain.sent.begin());
  EXPECT_TRUE(pressed.sent == plain.sent) << "the caller's screens part at byte " << at << ":\n"
                                          << plain.sent.substr(at, 120) << "\nbecame:\n"
                                          << pressed.sent.substr(at, 120);
  EXPECT_EQ(pressed.sent.find("\x1b[M"), std::string::npos) << "the music question took a key";
}

TEST(CallerKeys, ANewPlayerWhoPressesKeysAtEveryQuestionEnrolsAsTyped) {
  support::Enrolment enrolment;
  enrolment.height = "6'2''\r";
  enrolment.age = "30";
  enrolment.ring_name = "Crusher\r";
  const support::Road road = support::NewPlayerRoad(2, "n", "y", enrolment);
  ExpectSameCall(road, {});
  const Played pressed = Play(road, {}, support::AllTerminalKeys());
  const std::vector<game::PlayerRecord> stored = support::DecodeRoster(pressed.roster);
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0].height.Text(), "6'2''     ");
  EXPECT_EQ(stored[0].age.Text(), "30");
  EXPECT_EQ(stored[0].nickname.Text().substr(0, 8), "CRUSHER ");
  EXPECT_EQ(stored[0].weight, 215);  // two sets of squats
}

TEST(CallerKeys, AWrestlerWhoPressesKeysAtTheHoldsAndTheEnterPromptsFightsAsTyped) {
  support::Road road = {
      {"music", {prompt::kMusic}, "n"},
      {"instructions", {prompt::kInstructions}, "n"},
      {"matchup", {prompt::kPressEnter}, "\r"},
  };
  for (const char* hold : {"1\r", "7\r", "13", "22\r"})
    road.push_back({"hold", {prompt::kHold}, hold});
  road.push_back({"offer", {prompt::kOffer}, "y"});
  road.push_back({"list", {prompt::kPressEnter}, "\r"});
  ExpectSameCall(road, {support::Player("JOHN SMITH", 300, 1000)});
}

TEST(CallerKeys, KeysPressedInTheSysopsChatAreNotSaid) {
  std::vector<std::string> sent;
  for (const std::string& keys : {std::string(), support::AllTerminalKeys()}) {
    SimCall call;
    call.folder.WriteCall();
    call.SysopKeyAt(3, sysoptest::Key(platform::scan::kF10));
    call.When(prompt::kChat, keys + "hello" + keys + " there\r");
    call.SysopKeyWhen("hello there", sysoptest::Char('\x1b'));
    call.When("CHAT ended", keys + "\r");
    EXPECT_EQ(call.Run(sysoptest::Door([] { door::GetInput(0, 0); })), door::kExitNormal);
    EXPECT_TRUE(call.ScriptDone()) << call.PendingStep() << "\n" << call.caller.Dump();
    sent.push_back(call.sim.line.sent());
  }
  EXPECT_TRUE(sent[0] == sent[1]) << "the chat differs";
}

TEST(CallerKeys, ALateCursorReportIsNoAnswerToTheMusicQuestion) {
  SimCall call;
  call.folder.WriteCall();
  call.ansi_reply_delay = 2.5;  // after the two seconds of the query: plain text from then on
  call.AtTime(3, "n");
  double asked_instructions = 0;
  call.DoWhen(prompt::kInstructions, [&] {
    asked_instructions = call.Elapsed();
    call.sim.line.Inject("n");
  });
  call.HangUpWhen(prompt::kNewPlayer);
  EXPECT_EQ(call.Run([] { game::Brt1Main(); }), door::kExitNormal);
  const std::string& sent = call.sim.line.sent();
  EXPECT_NE(sent.find(std::string(prompt::kMusic) + '\0' + "n" + '\0'), std::string::npos)
      << "the echo of the music answer";
  EXPECT_EQ(sent.find("\x1b[M"), std::string::npos);
  EXPECT_LT(asked_instructions, 30) << "the music question waited for its time-out";
}

}  // namespace
