// `check`: reads every shared file of the door's folder and says in plain words what is wrong;
// with `repair`, mends what can be mended without guessing and says what it did.
//
// What it looks for, and the mend:
//   - a partial record at the end of Users.Dat (a write cut short): cut off, under the lock;
//   - two records with one name: reported only (the door uses the first; the sysop chooses);
//   - a damaged BRT1.BUL: the list rebuilt from the roster;
//   - a top-ten entry with no roster record: taken off the list;
//   - a list file that does not match the data file: both lists written anew from it;
//   - temporary files left by a process that is gone: removed;
//   - VANTRY.ERR lines since a date: reported only.
#pragma once

#include <string>
#include <vector>

#include "platform/clock.h"

namespace sysop {

struct CheckReport {
  std::vector<std::string> found;     // what is wrong, one sentence each
  std::vector<std::string> repaired;  // what --repair did
};
CheckReport Check(const platform::Clock& clock, bool repair, const platform::CalendarDate& since);

}  // namespace sysop
