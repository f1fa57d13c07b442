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
  Print(opponent.intro_heading,
        {.foreground = 9, .beep = true, .row = 5, .line_end = true, .centre = true});
  int row = opponent.art_top_row;
  for (const std::string& line : opponent.art_lines)
    Print(line, {.foreground = 12, .row = row++, .line_end = true, .centre = true});
  Print(opponent.taunt,
        {.foreground = 9, .row = opponent.taunt_row, .line_end = true, .centre = true});
  door::Delay(3);
  door::ClearScreen();
}

void MatchupCard(const Opponent& opponent, std::string_view nickname, std::string_view weight_text,
                 std::string_view height_text, std::string_view age_text) {
  Print("Today's Matchup", {.foreground = 9, .row = 2, .column = 30, .line_end = true});
  Print("---------------", {.foreground = 9, .row = 3, .column = 30, .line_end = true});
  Print(nickname, {.foreground = 6, .row = 5, .column = 10});
  Print("vs.", {.foreground = 4, .row = 5, .column = 35});
  Print(opponent.banner_name, {.foreground = 15, .row = 5, .column = 50, .line_end = true});
  Print(nickname, {.foreground = 6, .row = 7, .column = 10});
  Print(opponent.card_name, {.foreground = 15, .row = 7, .column = 50, .line_end = true});
  Print("Weight: ", {.foreground = 6, .row = 8, .column = 10});
  Print(weight_text, {.foreground = 6, .row = 8, .column = 18});
  Print(opponent.weight_line, {.foreground = 15, .row = 8, .column = 50, .line_end = true});
  Print("Height: ", {.foreground = 6, .row = 9, .column = 10});
  Print(height_text, {.foreground = 6, .row = 9, .column = 18});
  Print(opponent.height_line, {.foreground = 15, .row = 9, .column = 50, .line_end = true});
  Print("Age: ", {.foreground = 6, .row = 10, .column = 10});
  Print(age_text, {.foreground = 6, .row = 10, .column = 15});
  Print(opponent.age_line, {.foreground = 15, .row = 10, .column = 50, .line_end = true});
  ShowStrengths();
  for (int i = 0; i < 3; ++i) {
    Print(opponent.strength_labels[static_cast<std::size_t>(i)],
          {.foreground = 15, .row = 15 + i, .column = 50, .line_end = true});
  }
  Print(opponent.comment, {.foreground = 4, .row = 20, .column = 10, .line_end = true});
  door::PressEnter();
  ShowHoldsMenu();
}

void ShowMessage(const Message& message) {
  if (!message.line1.empty())
    Print(message.line1, {.foreground = 15, .row = 20, .column = 4, .line_end = true});
  if (!message.line2.empty())
    Print(message.line2, {.foreground = 15, .row = 21, .line_end = true, .centre = true});
}

void ScoreLine(const Opponent& opponent, int points) {
  Print(std::string(26, ' '), {.row = 23, .column = 30});
  Print("Your score is: ", {.foreground = 15, .row = 23, .column = opponent.score_column});
  Print(door::BlankLedNumber(points),
        {.foreground = 6, .row = 23, .column = opponent.score_column + 16});
}

// The points of the whole loop, from the first "Hold: " prompt to the answer "22".
int HoldsLoop(const Opponent& opponent) {
  int points = 0;
  std::array<int, kHoldCount> attempts{};
  std::string answer;
  const std::string blanks(76, ' ');
  while (answer != "22") {
    Print("   ", {.row = 15, .column = 31});
    Print("Hold: ", {.foreground = 6, .row = 15, .column = 25});
    door::GetInput(3, 180);
    answer = door::state.input_text;
    Print(blanks, {.row = 20, .column = 4, .line_end = true});
    Print(blanks, {.row = 21, .column = 4, .line_end = true});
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
