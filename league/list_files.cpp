// The league's two list files, rendered by the kit's top-ten writer.
#include "league/list_files.h"

#include <ctime>

#include "door/vantry/topten.h"
#include "league/league_time.h"

namespace league {

// Turns a league table into the plain and coloured list texts: RenderLists copies the leading
// places into the kit's entries, and the kit's writer lays them out. Nothing is sorted here, so
// the table must come best first; ChampionText relies on that too.
std::string PlainListName() { return "BRT1L.BLT"; }
std::string ColouredListName() { return door::ColouredListName(PlainListName()); }

std::string ShownName(const Wrestler& wrestler) {
  return wrestler.name + " [" + wrestler.board + "]";
}

std::string ChampionText(const LeagueTable& table) {
  if (table.wrestlers.empty()) return "";
  return "League champion: " + ShownName(table.wrestlers.front());
}

ListFiles RenderLists(const LeagueTable& table) {
  door::TopTenData data;
  data.list_name = PlainListName();
  // A table with fewer places than the list leaves the remaining entries as TopTenData made them.
  for (std::size_t place = 0; place < data.entries.size() && place < table.wrestlers.size();
       ++place) {
    data.entries[place] = {static_cast<double>(table.wrestlers[place].score),
                           ShownName(table.wrestlers[place])};
  }
  LocalTime made = ToLocalTime(table.time);
  door::TopTenFiles files = door::RenderTopTen(data, kListTitle, made.date, made.time);
  return {std::move(files.plain), std::move(files.coloured)};
}

}  // namespace league
