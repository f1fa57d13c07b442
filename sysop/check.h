// `check`: reads every shared file of the door's folder and says in plain words what is wrong;
// with `repair`, mends what can be mended without guessing and says what it did.
//
// What it looks for, and the mend:
//   - a partial record at the end of Users.Dat (a write cut short): cut off, under the lock;
//   - two records with one name: reported only (the door uses the first; the sysop chooses);
//   - a damaged BRT1.BUL (one whose line 1 names no file the lists may be written as
//     included): kept aside as the door keeps it, the list rebuilt from the roster;
//   - a top-ten entry with no roster record: taken off the list;
//   - a top-ten entry whose score is not its wrestler's (a score set by hand): the list rebuilt
//     from the roster;
//   - a list file that does not match the data file: both lists written anew from it;
//   - staged copies of the door's own files ("BRT1.BUL.<pid>.<n>.tmp") left by a process that is
//     gone: removed (a file of any other name is the sysop's, however it is named);
//   - VANTRY.ERR errors logged since the last repair (or since a date): reported only; a repair
//     notes the newest error logged in BRT1.CHK, so that the errors already seen count no more.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"

namespace sysop {

struct CheckReport {
  std::vector<std::string> found;     // what is wrong, one sentence each
  std::vector<std::string> repaired;  // what --repair did
};
// The note of the errors a repair has seen: the date and time of the newest, "YYYY-MM-DD HH:MM:SS".
inline constexpr std::string_view kCheckMark = "BRT1.CHK";

// Whether `file_name` is a staged copy of one of the door's own files of its folder: the roster,
// the top-ten files (of the default list and of `list_name`, the one line 1 names), the check's
// mark, a drop file.
bool IsStagedCopyOfOwnFile(std::string_view file_name, std::string_view list_name);

// With `since`, the errors logged from that day on count; without it, those logged after the
// ones a repair noted (all of them when none did).
CheckReport Check(const platform::Clock& clock, bool repair,
                  const std::optional<platform::CalendarDate>& since);

}  // namespace sysop
