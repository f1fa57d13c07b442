// The fixed pictures and texts of the game's screens: the title logo, frame and credits, the
// championship belt, the YOU WON and YOU LOST pieces, the caller's comic strengths, the cheer and
// jeer lines and the holds menu. Everything is handed out in CP437 bytes, ready for Print; each
// picture's lines have one width, trailing blanks included, so that centring keeps them aligned.
#pragma once

#include <array>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace game {

// Pictures are written in the sources with the very box, block and shade characters they show
// (UTF-8), and turned into CP437 bytes by a small table: printable ASCII stays as it is, and
// ─ │ ║ ╓ ╖ ╙ ╜ ╥ ╨ ╟ ╢ ┌ ┐ └ ┘ █ ░ ▒ become 196 179 186 214 183 211 189 210 208 199 182 218 191
// 192 217 219 176 177. Any other character is a slip in a drawing: std::invalid_argument.
std::string Cp437Art(std::string_view drawing);
std::vector<std::string> Cp437ArtLines(std::initializer_list<std::string_view> drawing);

// Title screen: the BRT logo (8 lines, 42 wide, the shadow line 41), the frame lines (52 wide:
// side, rule and solid) and the four credits lines (the side line's frame around centred text).
inline constexpr std::size_t kTitleFrameWidth = 52;
const std::vector<std::string>& TitleLogo();
const std::string& TitleFrameSide();
const std::string& TitleFrameRule();
const std::string& TitleFrameSolid();
const std::vector<std::string>& TitleCredits();

// Champion screen: the belt, 17 lines of 78.
const std::vector<std::string>& ChampionBelt();

// Result screens: YOU WON (6 lines of 71) and YOU LOST (7 lines of 73), each with an
// exclamation mark of single-line boxes in its last three columns.
const std::vector<std::string>& WinArt();
const std::vector<std::string>& LoseArt();

// The caller's comic strengths: set k (1-3) at index k-1, its rows 15, 16, 17 in order.
using StrengthSet = std::array<std::string, 3>;
const std::array<StrengthSet, 3>& StrengthSets();

// Lines under the result art: pair k (1-5) at index k-1, rows 10 and 11.
using LinePair = std::array<std::string, 2>;
const std::array<LinePair, 5>& CheerLines();
const std::array<LinePair, 5>& JeerLines();

// The holds menu, rows 7 to 13; each line's entries start at offsets 0, 22 and 45.
const std::array<std::string, 7>& HoldsMenuLines();

}  // namespace game
