// The strengths, holds menu and result screens, each a fixed series of Prints; the strength
// set and the cheer or jeer pair are drawn by RandomPick.
#include "game/lifting1/holds_screens.h"

#include <array>
#include <string>
#include <vector>

#include "door/vantry/random.h"
#include "door/vantry/vantry.h"
#include "game/lifting1/art.h"

namespace game {
namespace {

using door::Print;

void ResultScreen(const std::vector<std::string>& art, const std::array<LinePair, 5>& pairs) {
  door::ClearScreen();
  int row = 2;
  for (const std::string& line : art)
    Print(line, {.foreground = 9, .row = row++, .line_end = true, .centre = true});
  const LinePair& pair = pairs[static_cast<std::size_t>(door::RandomPick(5) - 1)];
  Print(pair[0], {.foreground = 12, .row = 10, .line_end = true, .centre = true});
  Print(pair[1], {.foreground = 12, .row = 11, .line_end = true, .centre = true});
  door::Delay(5);
}

}  // namespace

void ShowStrengths() {
  Print("Players' Strengths", {.foreground = 9, .row = 12, .column = 30, .line_end = true});
  Print("------------------", {.foreground = 9, .row = 13, .column = 30, .line_end = true});
  const StrengthSet& set = StrengthSets()[static_cast<std::size_t>(door::RandomPick(3) - 1)];
  int row = 15;
  for (const std::string& line : set)
    Print(line, {.foreground = 15, .row = row++, .column = 10, .line_end = true});
}

void ShowHoldsMenu() {
  door::ClearScreen();
  Print("BRAWLTON!", {.foreground = 9, .row = 2, .centre = true});
  Print("Holds and Maneuvers", {.foreground = 5, .row = 5, .column = 30, .line_end = true});
  Print("-------------------", {.foreground = 5, .row = 6, .column = 30, .line_end = true});
  int row = 7;
  for (const std::string& line : HoldsMenuLines())
    Print(line, {.foreground = 15, .row = row++, .column = 3, .line_end = true});
  Print("<22> Quit to Main Menu", {.foreground = 15, .row = 14, .column = 28, .line_end = true});
}

void ShowWinScreen() { ResultScreen(WinArt(), CheerLines()); }

void ShowLoseScreen() { ResultScreen(LoseArt(), JeerLines()); }

}  // namespace game
