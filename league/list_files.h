// The league's list files beside the board's own top-ten lists: "BRT1L.BLT" and its coloured
// twin "BRT1LG.BLT" (the kit's G rule), the league table's first ten places in exactly the
// top-ten lists' layout, made by the kit's own list writer, so that a BBS shows them as
// bulletins the way it shows the top ten. Each wrestler is "Name [TAG]"; the update line is
// the time the hub made the table, so every member's files agree byte for byte.
#pragma once

#include <cstdint>
#include <string>

#include "league/packet.h"

namespace league {

inline constexpr std::string_view kListTitle = "Brawlton League";

// "BRT1L.BLT" and "BRT1LG.BLT".
std::string PlainListName();
std::string ColouredListName();

// A wrestler as the league shows him: "Jane Doe [BRD2]".
std::string ShownName(const Wrestler& wrestler);

// "League champion: Jane Doe [BRD2]", the table's first place; "" for a table without one.
std::string ChampionText(const LeagueTable& table);

struct ListFiles {
  std::string plain;
  std::string coloured;
};
// The two files for `table`, the update line in local time.
ListFiles RenderLists(const LeagueTable& table);

}  // namespace league
