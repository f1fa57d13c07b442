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
  for (const std::string& line : art) Print(line, 9, 0, 0, 0, row++, 0, 1, 1, 0);
  const LinePair& pair = pairs[static_cast<std::size_t>(door::RandomPick(5) - 1)];
  Print(pair[0], 12, 0, 0, 0, 10, 0, 1, 1, 0);
  Print(pair[1], 12, 0, 0, 0, 11, 0, 1, 1, 0);
  door::Delay(5);
}

}  // namespace

void ShowStrengths() {
  Print("Players' Strengths", 9, 0, 0, 0, 12, 30, 1, 0, 0);
  Print("------------------", 9, 0, 0, 0, 13, 30, 1, 0, 0);
  const StrengthSet& set = StrengthSets()[static_cast<std::size_t>(door::RandomPick(3) - 1)];
  int row = 15;
  for (const std::string& line : set) Print(line, 15, 0, 0, 0, row++, 10, 1, 0, 0);
}

void ShowHoldsMenu() {
  door::ClearScreen();
  Print("BRAWLTON!", 9, 0, 0, 0, 2, 0, 0, 1, 0);
  Print("Holds and Maneuvers", 5, 0, 0, 0, 5, 30, 1, 0, 0);
  Print("-------------------", 5, 0, 0, 0, 6, 30, 1, 0, 0);
  int row = 7;
  for (const std::string& line : HoldsMenuLines()) Print(line, 15, 0, 0, 0, row++, 3, 1, 0, 0);
  Print("<22> Quit to Main Menu", 15, 0, 0, 0, 14, 28, 1, 0, 0);
}

void ShowWinScreen() { ResultScreen(WinArt(), CheerLines()); }

void ShowLoseScreen() { ResultScreen(LoseArt(), JeerLines()); }

}  // namespace game
