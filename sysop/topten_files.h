// The sysop's changes to the top-ten files, made the kit's way: under the kit's lock
// "BRT1.LCK", from the data file "BRT1.BUL" as read, rendered by the kit's own formatter and
// each of the three files replaced whole (temporary file, flush, rename), so that a door reads
// the old list or the new one and a failure leaves the files as they were.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "door/vantry/topten.h"
#include "platform/clock.h"
#include "sysop/players.h"

namespace sysop {

// The data file's name ("BRT1.BUL") and the lock's.
std::string TopTenData();
std::string TopTenLock();

// What the data file holds: nothing when it is missing; `fault` when the door cannot read it as
// a list (under 10 bytes, or the kit's own fault in the 64 KiB the door reads: under 11 lines,
// no list file named or one the kit may not write, a control character), `data` otherwise.
struct TopTenState {
  bool exists = false;
  std::string fault;
  door::TopTenData data;
  bool damaged() const { return !fault.empty(); }
};
TopTenState ReadTopTen();

// The game folder's files that the top-ten list files are never written over, besides those
// the kit's rule names itself: the roster, the help file and the check's mark.
std::vector<std::string> OwnFiles();

// Rewrites the three files under the lock after `change` has had the list as read. A missing or
// damaged data file starts as the kit starts one (its first line kept when it was read whole and
// names a list file the kit may write); a damaged one is first kept aside as the door keeps it.
// Returns the name it was kept under, or "" when none was kept.
std::string RewriteTopTen(const platform::Clock& clock,
                          const std::function<void(door::TopTenData&)>& change);

// The best ten scores of the roster, best first, the earlier record first on a tie; only scores
// above 0 enter, as in the kit's merge. A wrestler listed in `current` keeps that entry's name as
// the door wrote it (the caller's name as typed), so that his next win updates the same entry.
door::TopTenList BestTen(const std::vector<Wrestler>& players, const door::TopTenList& current);
// `list` without the entries of the wrestler named `name` (the roster's name rule); the places
// below move up and the last places become free. Returns how many entries went.
int RemoveEntries(door::TopTenList& list, std::string_view name);
// Whether an entry is a free place ("NO NAME" with score 0).
bool IsFree(const door::TopTenEntry& entry);

}  // namespace sysop
