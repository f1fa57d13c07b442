// A whole call of the real program on a pseudo-terminal, the caller's screen decoded by a
// terminal emulator, behind the door's real pauses: the title and the champion, the matchup
// card, the holds menu, the score line and the win screen stand at their rows and columns in
// their colours, and the roster, the top ten and the drop file are written as the call ends.
// The match's rules and its other screens (every opponent, the lose screen, the score line of
// every kind of answer, the roster and the list after a lost match) are played in virtual time
// by sim/match_test.cpp and sim/game_flow_test.cpp.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "door/vantry/kit.h"
#include "game/brt1/roster.h"
#include "game/grapp/opponent.h"
#include "support/play_folder.h"
#include "support/program_call.h"

namespace {

using support::PlayFolder;
using support::PtyCall;
using support::PtyOptions;

int Centre(const std::string& text) { return (80 - static_cast<int>(text.size())) / 2; }

void CheckCentred(PtyCall& call, int row, const std::string& text, int colour) {
  EXPECT_EQ(call.screen().Text(row, Centre(text), static_cast<int>(text.size())), text)
      << call.screen().Dump();
  EXPECT_EQ(call.screen().Foreground(row, Centre(text)), colour) << text;
}

// A returning wrestler heavy enough for the ring, so the call goes straight to the match.
void WriteHeavyWrestler(const PlayFolder& folder, std::int16_t score) {
  game::PlayerRecord record;
  record.name.Set("JOHN SMITH");
  record.height.Set("6'3''");
  record.age.Set("31");
  record.nickname.Set("THE HAMMER");
  record.weight = 300;
  record.score = score;
  game::RecordBytes bytes = game::EncodeRecord(record);
  folder.WriteFile("Users.Dat", std::string(bytes.begin(), bytes.end()));
}

std::int16_t StoredScore(const PlayFolder& folder) {
  std::string bytes = folder.ReadFile("Users.Dat");
  EXPECT_EQ(bytes.size(), game::kRecordSize);
  game::RecordBytes raw{};
  for (std::size_t i = 0; i < raw.size() && i < bytes.size(); ++i) {
    raw[i] = static_cast<std::uint8_t>(bytes[i]);
  }
  return game::DecodeRecord(raw).score;
}

// From the music question to the matchup card, checking the greeting screens on the way.
const game::Opponent& ReachTheCard(PtyCall& call) {
  EXPECT_TRUE(call.WaitFor("Does your communications program have music capabilities?", 10));
  call.Type("n");
  EXPECT_TRUE(call.WaitFor("Brawlton", 5)) << call.screen().Dump();
  EXPECT_EQ(call.screen().Foreground(9, 37), 12);
  EXPECT_EQ(call.screen().Foreground(1, Centre("123456789012345678901234567890123456789012")), 9);
  EXPECT_TRUE(call.WaitFor("is the...", 12)) << call.screen().Dump();
  CheckCentred(call, 4, "NO NAME", 9);
  EXPECT_TRUE(call.WaitFor("Would you like instructions? (Y/N) ", 10));
  call.Type("n");
  // The card is complete once its ENTER prompt stands.
  EXPECT_TRUE(call.WaitFor("Press <ENTER> to Continue", 10)) << call.screen().Dump();
  EXPECT_EQ(call.screen().Text(2, 30, 15), "Today's Matchup");
  EXPECT_EQ(call.screen().Foreground(2, 30), 9);
  EXPECT_EQ(call.screen().Text(5, 10, 10), "THE HAMMER");
  EXPECT_EQ(call.screen().Foreground(5, 10), 6);
  EXPECT_EQ(call.screen().Text(5, 35, 3), "vs.");
  EXPECT_EQ(call.screen().Foreground(5, 35), 4);
  EXPECT_EQ(call.screen().Text(8, 18, 4), " 300");
  for (const game::Opponent& opponent : game::Opponents()) {
    if (call.screen().Text(5, 50, static_cast<int>(opponent.banner_name.size())) ==
        opponent.banner_name) {
      EXPECT_EQ(call.screen().Foreground(5, 50), 15);
      return opponent;
    }
  }
  ADD_FAILURE() << "no opponent on the card:\n" << call.screen().Dump();
  return game::Opponents()[0];
}

void ReachTheHoldsMenu(PtyCall& call) {
  call.Type("\r");
  ASSERT_TRUE(call.WaitFor("Hold: ", 5)) << call.screen().Dump();
  CheckCentred(call, 2, "BRAWLTON!", 9);
  EXPECT_EQ(call.screen().Text(5, 30, 19), "Holds and Maneuvers");
  EXPECT_EQ(call.screen().Foreground(5, 30), 5);
  EXPECT_EQ(call.screen().Text(14, 28, 22), "<22> Quit to Main Menu");
  EXPECT_EQ(call.screen().Foreground(14, 28), 15);
  EXPECT_EQ(call.screen().Text(15, 25, 6), "Hold: ");
  EXPECT_EQ(call.screen().Foreground(15, 25), 6);
}

int ScoreOnLine(PtyCall& call, const game::Opponent& opponent) {
  return std::atoi(call.screen().Text(23, opponent.score_column + 16, 7).c_str());
}

void EndAfterTheResult(PtyCall& call, PlayFolder& folder) {
  ASSERT_TRUE(call.WaitFor("Would you like to see the Top Ten List? [Y/n] > ", 10))
      << call.screen().Dump();
  folder.WriteFile("DOOR.SYS", "");
  call.Type("n");
  EXPECT_EQ(call.WaitExit(10), door::kExitNormal);
  EXPECT_EQ(folder.ReadFile("DOOR.SYS").substr(0, 7), "COM1:\r\n");
}

TEST(GameCall, StrengthHoldsWinTheMatchAndScore500) {
  PlayFolder folder;
  folder.WriteCall();
  WriteHeavyWrestler(folder, 1000);
  PtyOptions options;
  options.args = {support::kConfigName};
  PtyCall call(folder.path(), options);
  const game::Opponent& opponent = ReachTheCard(call);
  ReachTheHoldsMenu(call);
  // An answer that is no hold redraws the score line and asks again.
  call.Type("23\r");
  ASSERT_TRUE(call.WaitFor("Hold: ", 5));
  EXPECT_EQ(call.screen().Text(23, opponent.score_column, 15), "Your score is: ");
  EXPECT_EQ(call.screen().Foreground(23, opponent.score_column), 15);
  EXPECT_EQ(call.screen().Text(23, opponent.score_column + 16, 2), " 0");
  EXPECT_EQ(call.screen().Foreground(23, opponent.score_column + 17), 6);
  // The opponent's strengths first (150 each), then the rest from the best down.
  std::vector<int> holds;
  for (int strength : opponent.strengths) holds.insert(holds.end(), 14, strength);
  for (int points : {100, 50, 25}) {
    for (int hold = 1; hold <= game::kHoldCount; ++hold) {
      if (game::HoldValue(opponent, hold) == points) holds.insert(holds.end(), 14, hold);
    }
  }
  int score = 0;
  for (int hold : holds) {
    if (score >= 2000) break;
    call.Type(std::to_string(hold) + "\r");
    // The score line is drawn before the next prompt.
    ASSERT_TRUE(call.WaitFor("Hold: ", 5)) << call.screen().Dump();
    score = ScoreOnLine(call, opponent);
  }
  ASSERT_GE(score, 2000);
  call.Type("22\r");
  ASSERT_TRUE(call.WaitFor("\xDA\xC4\xBF", 5)) << call.screen().Dump();  // the win art's box
  EndAfterTheResult(call, folder);
  EXPECT_EQ(StoredScore(folder), 1500);
  EXPECT_NE(folder.ReadFile("BRT1.BUL").find("BRT1.BLT\r\n 1500 ,John Smith\r\n"),
            std::string::npos);
  EXPECT_NE(folder.ReadFile("BRT1.BLT").find("John Smith"), std::string::npos);
}

}  // namespace
