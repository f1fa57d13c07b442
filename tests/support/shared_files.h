// The files that the nodes of a board share in the door's folder, as the fault tests seed and
// inspect them: the player roster "Users.Dat" and the three top-ten files "BRT1.BUL",
// "BRT1.BLT" and "BRT1G.BLT".
//
// Inspection answers the two questions every fault test asks: is the file whole (the roster a
// whole number of 66-byte records, each top-ten file all of its lines with its closing rule),
// and what does it say.
#pragma once

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "door/vantry/topten.h"
#include "game/brt1/roster.h"
#include "support/play_folder.h"

namespace support {

inline constexpr char kTopTenData[] = "BRT1.BUL";
inline constexpr char kTopTenPlain[] = "BRT1.BLT";
inline constexpr char kTopTenColoured[] = "BRT1G.BLT";

// A record as the game stores it: name and nickname in upper case.
game::PlayerRecord Player(std::string_view name, std::int16_t weight, std::int16_t score = 0,
                          std::string_view nickname = "THE TESTER",
                          std::string_view height = "6'0''", std::string_view age = "30");
std::string RosterBytes(const std::vector<game::PlayerRecord>& records);
void WriteRoster(const std::filesystem::path& folder,
                 const std::vector<game::PlayerRecord>& records);

struct RosterFile {
  bool whole = true;  // the length is a whole number of records
  std::size_t bytes = 0;
  std::vector<game::PlayerRecord> records;
};
RosterFile ReadRoster(const std::filesystem::path& folder);
// The whole records of roster bytes.
std::vector<game::PlayerRecord> DecodeRoster(const std::string& bytes);

// The three top-ten files rendered for `entries`, as a finished update leaves them.
void WriteTopTen(const std::filesystem::path& folder, const door::TopTenList& entries);
// What is wrong with the three files, one problem a line; empty when all three are complete
// (data file 11 lines, list files 14 lines each, every line in its form, entries best first).
// With `same_update`, the plain list must also show exactly the data file's entries.
std::string TopTenProblems(const std::filesystem::path& folder, bool same_update = true);
// The data file's entries (throws when it is not complete).
door::TopTenList ReadTopTen(const std::filesystem::path& folder);

// The roster and the top-ten files as a node of the board sees them: each read while holding
// the lock that the door holds for its read-modify-writes of it ("Users.Dat" itself for the
// roster, "BRT1.LCK" for the three top-ten files), both at once, so that the two agree as
// of one moment.
struct SharedFiles {
  RosterFile roster;
  std::string top_ten_problems;  // TopTenProblems()
  door::TopTenList top_ten{};    // when complete
};
SharedFiles ReadSharedFiles(const std::filesystem::path& folder, bool same_update);

// Names of files left beside the shared ones by a replacement that never finished.
std::vector<std::string> LeftoverTempFiles(const std::filesystem::path& folder);

// The files of node `node` of a board whose nodes share one door folder: the configuration
// "node<n>.cfg" naming the drop file "node<n>/DOOR.SYS", and that drop file for the caller.
// Returns the configuration's name, the door's command line.
std::string WriteNodeCall(const std::filesystem::path& folder, int node, const DoorSys& door_sys);

// The whole file, empty when missing.
std::string FileBytes(const std::filesystem::path& path);

}  // namespace support

// Readable failure messages for the records the tests compare.
namespace door {
inline void PrintTo(const TopTenEntry& entry, std::ostream* out) {
  *out << entry.score << "," << entry.name;
}
}  // namespace door
namespace game {
inline void PrintTo(const PlayerRecord& record, std::ostream* out) {
  *out << "[" << record.name.Trimmed() << "|" << record.height.Trimmed() << "|"
       << record.age.Trimmed() << "|" << record.nickname.Trimmed() << "|" << record.weight << "|"
       << record.score << "]";
}
}  // namespace game
