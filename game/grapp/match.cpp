// The match engine: the introduction, the matchup card, the holds loop with its score line,
// and the result. Every hold is decided by RandomPick: two times in three it succeeds and adds
// its value; otherwise the opponent reverses it with a move drawn from all 21 and the caller
// loses that move's value.
#include "game/grapp/match.h"

#include <array>
#include <optional>
#include <string>

#include "door/vantry/numbers.h"
#include "door/vantry/random.h"
#include "door/vantry/vantry.h"
#include "game/brt1/roster.h"
#include "game/lifting1/holds_screens.h"

namespace game {
namespace {

using door::Print;

void Intro(const Opponent& opponent) {
  door::ClearScreen();
  Print(opponent.intro_heading, 9, 0, 0, 1, 5, 0, 1, 1, 0);
  int row = opponent.art_top_row;
  for (const std::string& line : opponent.art_lines) Print(line, 12, 0, 0, 0, row++, 0, 1, 1, 0);
  Print(opponent.taunt, 9, 0, 0, 0, opponent.taunt_row, 0, 1, 1, 0);
  door::Delay(3);
  door::ClearScreen();
}

void MatchupCard(const Opponent& opponent, std::string_view nickname, std::string_view weight_text,
                 std::string_view height_text, std::string_view age_text) {
  Print("Today's Matchup", 9, 0, 0, 0, 2, 30, 1, 0, 0);
  Print("---------------", 9, 0, 0, 0, 3, 30, 1, 0, 0);
  Print(nickname, 6, 0, 0, 0, 5, 10, 0, 0, 0);
  Print("vs.", 4, 0, 0, 0, 5, 35, 0, 0, 0);
  Print(opponent.banner_name, 15, 0, 0, 0, 5, 50, 1, 0, 0);
  Print(nickname, 6, 0, 0, 0, 7, 10, 0, 0, 0);
  Print(opponent.card_name, 15, 0, 0, 0, 7, 50, 1, 0, 0);
  Print("Weight: ", 6, 0, 0, 0, 8, 10, 0, 0, 0);
  Print(weight_text, 6, 0, 0, 0, 8, 18, 0, 0, 0);
  Print(opponent.weight_line, 15, 0, 0, 0, 8, 50, 1, 0, 0);
  Print("Height: ", 6, 0, 0, 0, 9, 10, 0, 0, 0);
  Print(height_text, 6, 0, 0, 0, 9, 18, 0, 0, 0);
  Print(opponent.height_line, 15, 0, 0, 0, 9, 50, 1, 0, 0);
  Print("Age: ", 6, 0, 0, 0, 10, 10, 0, 0, 0);
  Print(age_text, 6, 0, 0, 0, 10, 15, 0, 0, 0);
  Print(opponent.age_line, 15, 0, 0, 0, 10, 50, 1, 0, 0);
  ShowStrengths();
  for (int i = 0; i < 3; ++i) {
    Print(opponent.strength_labels[static_cast<std::size_t>(i)], 15, 0, 0, 0, 15 + i, 50, 1, 0, 0);
  }
  Print(opponent.comment, 4, 0, 0, 0, 20, 10, 1, 0, 0);
  door::PressEnter();
  ShowHoldsMenu();
}

void ShowMessage(const Message& message) {
  if (!message.line1.empty()) Print(message.line1, 15, 0, 0, 0, 20, 4, 1, 0, 0);
  if (!message.line2.empty()) Print(message.line2, 15, 0, 0, 0, 21, 0, 1, 1, 0);
}

void ScoreLine(const Opponent& opponent, int points) {
  Print(std::string(26, ' '), 0, 0, 0, 0, 23, 30, 0, 0, 0);
  Print("Your score is: ", 15, 0, 0, 0, 23, opponent.score_column, 0, 0, 0);
  Print(door::BlankLedNumber(points), 6, 0, 0, 0, 23, opponent.score_column + 16, 0, 0, 0);
}

// The points of the whole loop, from the first "Hold: " prompt to the answer "22".
int HoldsLoop(const Opponent& opponent) {
  int points = 0;
  std::array<int, kHoldCount> attempts{};
  std::string answer;
  const std::string blanks(76, ' ');
  while (answer != "22") {
    Print("   ", 0, 0, 0, 0, 15, 31, 0, 0, 0);
    Print("Hold: ", 6, 0, 0, 0, 15, 25, 0, 0, 0);
    door::GetInput(3, 180);
    answer = door::state.input_text;
    Print(blanks, 0, 0, 0, 0, 20, 4, 1, 0, 0);
    Print(blanks, 0, 0, 0, 0, 21, 4, 1, 0, 0);
    int hold = HoldChoice(answer);
    if (hold != 0 && ++attempts[static_cast<std::size_t>(hold - 1)] < kSpentAttempt) {
      if (door::RandomPick(3) != 2) {
        ShowMessage(opponent.success_messages[static_cast<std::size_t>(hold - 1)]);
        points += HoldValue(opponent, hold);
      } else {
        int move = door::RandomPick(kHoldCount);
        ShowMessage(opponent.reversal_messages[static_cast<std::size_t>(move - 1)]);
        points -= HoldValue(opponent, move);
      }
    }
    ScoreLine(opponent, points);
  }
  return points;
}

}  // namespace

int HoldChoice(std::string_view answer) {
  if (answer.empty() || answer.size() > 2 || answer[0] == '0') return 0;
  int hold = 0;
  for (char c : answer) {
    if (c < '0' || c > '9') return 0;
    hold = hold * 10 + (c - '0');
  }
  return hold <= kHoldCount ? hold : 0;
}

void PlayMatch(const Opponent& opponent, std::string_view nickname, std::string_view weight_text,
               std::string_view height_text, std::string_view age_text) {
  Intro(opponent);
  MatchupCard(opponent, nickname, weight_text, height_text, age_text);
  int points = HoldsLoop(opponent);
  if (points >= kWinningPoints) {
    ShowWinScreen();
    // The caller was found or enrolled before the match; a caller whose record is gone (a sysop
    // deleted the wrestler meanwhile) wins no stored score and only has the lists rewritten.
    std::optional<std::int16_t> score = AddWinScore(door::state.user_name);
    door::UpdateTopTen(score ? *score : 0);
  } else {
    ShowLoseScreen();
    door::UpdateTopTen(0);
  }
}

}  // namespace game
