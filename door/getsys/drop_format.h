// Which BBS drop file a path names, by the end of its name alone. The readers of getsys.h read
// the file so chosen; the top-ten list and the sysop's tool use the same rule to tell a drop
// file's name from a list file's. Touches no file and no door state.
#pragma once

#include <string_view>

namespace door {

enum class DropFormat {
  kNone,  // no known drop file: a configuration error
  kPcboardSys,
  kUsersSys,
  kDoorSys,
  kDoor32Sys,
  kCallinfoBbs,
  kDorinfoDef,
};

// The format named by the end of the upper-cased drop-file path; the first rule that matches
// wins, so a path ending in USERS.SYS is never taken for PCBOARD.SYS. DOOR32.SYS is tested
// before DOOR.SYS (whose last 8 characters it does not share, so either order would do).
DropFormat ChooseDropFile(std::string_view upper_path);

}  // namespace door
