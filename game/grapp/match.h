// The match: one bout between the caller's wrestler and one opponent, from the introduction
// and the matchup card through the holds loop to the win or lose screen, the roster's score
// and the top-ten list.
#pragma once

#include <string_view>

#include "game/grapp/opponent.h"

namespace game {

inline constexpr int kWinningPoints = 2000;
// From this choice of the same hold on, the choice does nothing.
inline constexpr int kSpentAttempt = 15;

// Plays the whole match. The nickname, height and age are the player record's fields with
// their padding; the weight is its decimal text with a leading blank. All are shown as given.
void PlayMatch(const Opponent& opponent, std::string_view nickname, std::string_view weight_text,
               std::string_view height_text, std::string_view age_text);

// The hold number of an answer: exactly "1" to "21" (no blanks, no leading zero), else 0.
int HoldChoice(std::string_view answer);

}  // namespace game
