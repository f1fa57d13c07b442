// The two screens that open every call: the title screen and the name of the current champion,
// first place of the top-ten list, under the championship belt.
#pragma once

#include <string>
#include <string_view>

namespace game {

// The top-ten data file, under the fixed name the champion screen reads.
inline constexpr std::string_view kTopTenDataFile = "BRT1.BUL";

// The logo, the product name and the framed credits, then an 8-second pause.
void ShowTitle();
// The champion's name, "is the..." and the belt, then a 6-second pause. A play folder without
// a top-ten data file gets a fresh one first.
void ShowChampion();

// The champion's name from a data file's contents: the file read as fields separated by commas
// or line ends, the third field with its leading blanks dropped. Throws the kit's RuntimeFault 62
// ("Input Past End") when the file ends before it.
std::string ChampionName(std::string_view data_file);

}  // namespace game
