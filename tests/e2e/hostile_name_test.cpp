// A caller whose BBS let him put escape sequences in his name (clear screen, a window title,
// ANSI music, a bell, shift-out) wins a match on the real program. The name reaches the roster,
// the three top-ten files and the next caller's champion screen only as text: every control
// character a "?", so nothing of it can clear, re-title, play at or re-key another caller's
// terminal.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "door/vantry/kit.h"
#include "support/caller_script.h"
#include "support/control_chars.h"
#include "support/door_call.h"
#include "support/play_folder.h"
#include "support/shared_files.h"

namespace {

using support::DoorCall;
using support::DoorSys;
using support::PlayFolder;

const std::string kHostileName = "Jo\x1b[2J\x1b]0;t\x07\x1b[MFA\x0e";
const std::string kShownName = "Jo?[2J?]0;t??[MFA?";

DoorSys CallerNamed(const std::string& name) {
  DoorSys door_sys;
  door_sys.user_name = name;
  return door_sys;
}

// Text lines: nothing below a blank but the CR LF line ends.
bool PlainText(const std::string& bytes) {
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') continue;
    if (bytes[i] == '\n' && i > 0 && bytes[i - 1] == '\r') continue;
    if (support::IsControl(bytes[i])) return false;
  }
  return true;
}

// The coloured list: its own colour and cursor-forward sequences (ESC [ digits and ; then m or
// C) and CR LF only.
bool OnlyColourSequences(const std::string& bytes) {
  std::string plain;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] != '\x1b') {
      plain += bytes[i];
      continue;
    }
    std::size_t end = bytes.find_first_not_of("0123456789;", i + 2);
    if (i + 1 >= bytes.size() || bytes[i + 1] != '[' || end == std::string::npos ||
        (bytes[end] != 'm' && bytes[end] != 'C')) {
      return false;
    }
    i = end;
  }
  return PlainText(plain);
}

TEST(HostileName, EscapeSequencesInAWinnersNameReachNoFileAndNoOtherCaller) {
  PlayFolder folder;
  folder.CopyHelpFile();
  folder.WriteCall(CallerNamed(kHostileName));
  // The wrestler is on the roster under the name as the door reads it, heavy enough to fight.
  support::WriteRoster(folder.path(), {support::Player(kShownName, 300, 1000)});

  {
    std::unique_ptr<DoorCall> call = DoorCall::Start(folder.path());
    support::Walker walker(*call);
    ASSERT_TRUE(walker.Walk(support::HeavyRoad("n"))) << walker.problem();
    ASSERT_TRUE(walker.won()) << "the match was lost: " << walker.points() << " points";
    EXPECT_EQ(call->WaitExit(10), door::kExitNormal);
  }

  const support::RosterFile roster = support::ReadRoster(folder.path());
  ASSERT_EQ(roster.records.size(), 1u) << "the winner is not the stored wrestler";
  const game::PlayerRecord& winner = roster.records[0];
  EXPECT_EQ(winner.score, 1500);
  for (const std::string& field : {winner.name.Trimmed(), winner.height.Trimmed(),
                                   winner.age.Trimmed(), winner.nickname.Trimmed()}) {
    EXPECT_FALSE(support::HasControl(field)) << field;
  }
  const std::string data = folder.ReadFile(support::kTopTenData);
  const std::string plain = folder.ReadFile(support::kTopTenPlain);
  const std::string coloured = folder.ReadFile(support::kTopTenColoured);
  EXPECT_NE(data.find(" 1500 ," + kShownName + "\r\n"), std::string::npos) << data;
  EXPECT_TRUE(PlainText(data)) << data;
  EXPECT_NE(plain.find(kShownName), std::string::npos) << plain;
  EXPECT_TRUE(PlainText(plain)) << plain;
  EXPECT_NE(coloured.find(kShownName), std::string::npos) << coloured;
  EXPECT_TRUE(OnlyColourSequences(coloured)) << coloured;

  // The next caller sees the champion's name as text on the title's champion screen.
  folder.WriteDoorSys(CallerNamed("Wade Boggs"));
  std::unique_ptr<DoorCall> next = DoorCall::Start(folder.path());
  ASSERT_TRUE(next->WaitFor(support::prompt::kMusic, 10));
  next->Type("n");
  ASSERT_TRUE(next->WaitFor(support::prompt::kChampion, 15)) << next->screen().Dump();
  next->Drain(0.5);
  EXPECT_TRUE(next->screen().Contains(kShownName)) << next->screen().Dump();
  const std::string& received = next->received();
  for (const std::string& raw : {std::string("\x1b]"), std::string("\x1b[M"), std::string("\x0e"),
                                 std::string("\x07"), std::string("Jo\x1b")}) {
    EXPECT_EQ(received.find(raw), std::string::npos) << "raw bytes of the name reached the caller";
  }
  next->Vanish(support::Vanish::kPtyClosed);
  EXPECT_EQ(next->WaitExit(10), door::kExitNormal);
}

}  // namespace
