// Seasons: `season new` keeps the roster and the three top-ten files of the season just played
// in a dated folder "season-YYYY-MM-DD" ("season-YYYY-MM-DD-2", "-3" and on for a second and
// later season begun that day) and starts empty ones; `season list` shows the kept seasons.
//
// The roster is archived and emptied under its lock, and emptied in place (cut to no records)
// rather than replaced: "Users.Dat" is its own lock, so a door waiting for it must find the same
// file when its turn comes. A door in the middle of a call then finds its caller gone and
// enrols him afresh, as on his first call. The top-ten files are archived and started afresh
// under the kit's top-ten lock, taken while the roster's is held; the roster is emptied last.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "platform/clock.h"

namespace sysop {

// The folder of the `nth` season (from 1) started on `date`.
std::string SeasonFolder(const platform::CalendarDate& date, int nth = 1);
// Whether `name` is a season's folder name.
bool IsSeasonFolder(const std::string& name);
// Archives the files into the first season folder of today that does not exist yet and starts
// the new season. Returns the folder.
std::string NewSeason(const platform::Clock& clock);

struct Season {
  std::string folder;
  int wrestlers = 0;     // whole records in its roster, the cleared ones not counted
  std::string champion;  // first place of its top ten; empty when none
  double champion_score = 0;
};
// The season folders in the door's folder, oldest first (by date, then by number).
std::vector<Season> ListSeasons();

}  // namespace sysop
