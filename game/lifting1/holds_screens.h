// The match's fixed screens: the caller's comic strengths on the matchup card, the menu of the
// 21 holds, and the win and lose screens. They only draw (and pause); none reads a file or
// waits for input.
#pragma once

namespace game {

// Rows 12-17 of the matchup card: the heading and one of three comic strength sets at
// column 10. Does not clear the screen.
void ShowStrengths();
// Clears the screen and draws the holds menu on rows 2-14.
void ShowHoldsMenu();
// Clear, the result art in light blue from row 2, one of five pairs of lines on rows 10-11,
// then a 5-second pause.
void ShowWinScreen();
void ShowLoseScreen();

}  // namespace game
