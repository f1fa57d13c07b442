// The real program on a BBS's pseudo-terminal with a caller who reaches for keys that have no
// character: the arrows, Home and F1-F10 of xterm, vt220 and the Linux console before every
// answer of a whole new player's call; and a terminal that answers the cursor query only after
// 2.5 seconds, when the door has gone on to its first question without ANSI.
#include <gtest/gtest.h>

#include <string>

#include "door/vantry/kit.h"
#include "support/caller_script.h"
#include "support/door_call.h"
#include "support/play_folder.h"
#include "support/program_call.h"
#include "support/shared_files.h"
#include "support/side_by_side.h"
#include "support/terminal_keys.h"

namespace {

using support::PlayFolder;

// What the caller's answers echoed: every character the door printed in the echo's light
// green, alone and without line end.
std::string Echoed(const std::string& received) {
  const std::string echo = "\x1b[1;32;40m";
  std::string echoed;
  for (std::size_t at = received.find(echo); at != std::string::npos;
       at = received.find(echo, at + 1)) {
    std::size_t character = at + echo.size();
    if (character + 1 < received.size() && received[character + 1] == '\0') {
      echoed += received[character];
    }
  }
  return echoed;
}

// What a road's answers echo: every key it types but ENTER.
std::string AnswersOf(const support::Road& road) {
  std::string answers;
  for (const support::Step& step : road) {
    for (char c : step.type) {
      if (c != '\r') answers += c;
    }
  }
  return answers;
}

// The one wrestler a new player's road enrols, as it answered.
void ExpectTheEnrolledWrestler(const PlayFolder& folder, int weight) {
  const support::RosterFile roster = support::ReadRoster(folder.path());
  ASSERT_EQ(roster.records.size(), 1u);
  EXPECT_EQ(roster.records[0].height.Text(), "6'2''     ");
  EXPECT_EQ(roster.records[0].age.Text(), "30");
  EXPECT_EQ(roster.records[0].nickname.Text().substr(0, 8), "CRUSHER ");
  EXPECT_EQ(roster.records[0].weight, weight);
}

void ExpectKeysBeforeEveryAnswerNeitherEchoedNorStored() {
  PlayFolder folder;
  folder.WriteCall();
  folder.CopyHelpFile();
  support::Road road = support::NewPlayerRoad(1, "n", "y");
  const std::string answers = AnswersOf(road);
  for (support::Step& step : road) {
    if (!step.type.empty()) step.type = support::AllTerminalKeys() + step.type;
  }
  std::unique_ptr<support::DoorCall> call = support::DoorCall::Start(folder.path());
  support::Walker walker(*call);
  ASSERT_TRUE(walker.Walk(road)) << walker.problem() << "\n" << call->screen().Dump();
  EXPECT_EQ(call->WaitExit(10), door::kExitNormal);
  EXPECT_EQ(Echoed(call->received()), answers);
  ExpectTheEnrolledWrestler(folder, 210);
}

// Every answer of a new player's call, with a terminal's keys before each, typed in one
// write at the first question: each answer ends at its ENTER or its length and leaves the
// rest for the next question, so the call goes just as if each had been typed at its prompt.
void ExpectAWholeCallTypedAheadToGiveEveryAnswerItsOwn() {
  PlayFolder folder;
  folder.WriteCall();
  folder.CopyHelpFile();
  const support::Road road = support::NewPlayerRoad(0, "n", "n");
  std::string typed;
  for (const support::Step& step : road) typed += support::AllTerminalKeys() + step.type;
  std::unique_ptr<support::DoorCall> call = support::DoorCall::Start(folder.path());
  ASSERT_TRUE(call->WaitFor(support::prompt::kMusic, 10)) << call->screen().Dump();
  call->Type(typed);
  EXPECT_EQ(call->WaitExit(60), door::kExitNormal) << call->screen().Dump();
  EXPECT_EQ(Echoed(call->received()), AnswersOf(road));
  ExpectTheEnrolledWrestler(folder, 205);
}

// A terminal that answers the cursor query 2.5 seconds late, after the door went on without
// ANSI: the report is no answer to the music question.
void ExpectALateCursorReportToBeNoAnswer() {
  PlayFolder folder;
  folder.WriteCall();
  support::PtyOptions options;
  options.args = {support::kConfigName};
  options.answers_ansi = false;  // the harness answers for itself, late
  support::PtyCall call(folder.path(), options);
  for (int i = 0; i < 200 && call.received().find("\x1b[6n") == std::string::npos; ++i) {
    call.Drain(0.05);
  }
  ASSERT_NE(call.received().find("\x1b[6n"), std::string::npos) << "the door asked nothing";
  call.Drain(2.5);
  call.Type("\x1b[24;80R");
  call.Drain(0.5);
  call.Type("n");
  ASSERT_TRUE(call.WaitFor(support::prompt::kInstructions, 30)) << call.screen().Dump();
  const std::string echo = std::string(support::prompt::kMusic) + '\0' + "n" + '\0';
  EXPECT_NE(call.received().find(echo), std::string::npos) << "the music question took \"n\"";
  EXPECT_EQ(call.received().find("\x1b[M"), std::string::npos) << "no music";
  call.HangUp();
  EXPECT_EQ(call.WaitExit(5), door::kExitNormal);
}

// The three calls side by side, so that the door's real greeting pauses pass once.
TEST(CallerKeysCall, KeysBeforeEveryAnswerAndALateCursorReportAreNeitherEchoedNorTaken) {
  support::SideBySide({
      [] {
        SCOPED_TRACE("keys pressed before every answer");
        ExpectKeysBeforeEveryAnswerNeitherEchoedNorStored();
      },
      [] {
        SCOPED_TRACE("a whole call typed ahead");
        ExpectAWholeCallTypedAheadToGiveEveryAnswerItsOwn();
      },
      [] {
        SCOPED_TRACE("a late cursor report");
        ExpectALateCursorReportToBeNoAnswer();
      },
  });
}

}  // namespace
