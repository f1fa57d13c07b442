// The files that make a door's folder.
#include "sysop/game_folder.h"

#include <filesystem>
#include <system_error>

#include "door/vantry/kit.h"
#include "door/vantry/topten.h"
#include "game/brt1/main_flow.h"
#include "game/brt1/roster.h"
#include "league/league_folder.h"
#include "sysop/check.h"
#include "sysop/error_log.h"
#include "sysop/seasons.h"
#include "sysop/topten_files.h"

namespace sysop {

namespace fs = std::filesystem;

// The names are relative, so HoldsGameFiles looks them up in whatever directory is current.
std::vector<std::string> GameFileNames() {
  // The first line of a fresh list serves as the plain list's name, and the coloured list's name
  // is derived from it.
  const std::string list = door::FreshTopTenLines(game::kDoorId).front();
  return {std::string(game::kRosterFile),
          TopTenData(),
          list,
          door::ColouredListName(list),
          TopTenLock(),
          std::string(door::kErrorLogName),
          "PLAYER.HLP",
          std::string(kCheckMark),
          league::LeaguePath("league.cfg")};
}

bool HoldsGameFiles() {
  std::error_code error;
  for (const std::string& name : GameFileNames()) {
    // With an error code a failed lookup does not throw and counts as absent.
    if (fs::exists(name, error)) return true;
  }
  // Kept seasons have no fixed name, so the entries themselves are tested. A folder that cannot be
  // opened yields no entries.
  for (const fs::directory_entry& entry : fs::directory_iterator(".", error)) {
    if (entry.is_directory(error) && IsSeasonFolder(entry.path().filename().string())) return true;
  }
  return false;
}

}  // namespace sysop
