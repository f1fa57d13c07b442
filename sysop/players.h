// The sysop's view of the player roster "Users.Dat": every wrestler, the records a name picks,
// the sysop's corrections and deletions. Each operation is one locked use of the roster
// (game::Roster), so the doors of running calls wait for it only as long as it reads or writes.
//
// A deleted wrestler's record is cleared in place, never taken out: a door in the middle of a
// call may hold the record number of its caller, so records never move. A cleared record's
// name is "(deleted)", which no caller can have (a caller's name is compared in upper case), so
// no lookup of a door finds it again and a door that held its number sees that it is gone.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/brt1/roster.h"

namespace sysop {

inline constexpr std::string_view kClearedName = "(deleted)";

struct Wrestler {
  std::int32_t number;  // 1-based record number
  game::PlayerRecord record;
};

// The cleared record that takes a deleted wrestler's place.
game::PlayerRecord ClearedRecord();
bool IsCleared(const game::PlayerRecord& record);

// Every record that is not cleared, in record order (none when there is no roster).
std::vector<Wrestler> ReadPlayers();
// Whether a stored name is `name` by the roster's rule (upper case, trailing blanks ignored). A
// name longer than the field is compared by the 25 characters the roster keeps of it.
bool NameIs(const game::PlayerRecord& record, std::string_view name);

// Which wrestler a command means: the record of `name`, or record `number` when given (it must
// hold that name). Thrown as a one-line message the sysop can act on.
struct Pick {
  std::string name;
  std::optional<std::int32_t> number;
};
struct PickError {
  std::string message;
};
Wrestler PickOne(const std::vector<Wrestler>& players, const Pick& pick);

struct Correction {
  std::optional<std::int16_t> weight;
  std::optional<std::int16_t> score;
};
// Applies the correction to the picked wrestler under the roster's lock (picked afresh there,
// so a record cleared meanwhile is never written). Returns the record as written.
Wrestler SetPlayer(const Pick& pick, const Correction& correction);
// Clears the picked wrestler's record in place; returns the record as it was.
Wrestler DeletePlayer(const Pick& pick);

}  // namespace sysop
