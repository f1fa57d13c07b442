// The checks and mends of `check`. Each reads under the lock of the file it looks at and each
// mend takes that lock afresh, so doors keep playing meanwhile.
#include "sysop/check.h"

#include <filesystem>
#include <map>

#include "door/vantry/files.h"
#include "door/vantry/kit.h"
#include "door/vantry/numbers.h"
#include "game/brt1/main_flow.h"
#include "game/brt1/roster.h"
#include "platform/file_lock.h"
#include "sysop/error_log.h"
#include "sysop/players.h"
#include "sysop/topten_files.h"

namespace sysop {
namespace {

namespace fs = std::filesystem;

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

// Finds the tail as the remainder of the file size by the record size: with records of 100 bytes,
// a file of 250 has 50 bytes left over after record 2. A negative size ends the check with nothing
// reported.
void CheckRoster(bool repair, CheckReport& report) {
  const std::string path(game::kRosterFile);
  const long long size = door::FileSize(path);
  if (size < 0) return;
  const long long tail = size % static_cast<long long>(game::kRecordSize);
  if (tail == 0) return;
  report.found.push_back(path + " ends in a partial record of " + std::to_string(tail) +
                         " bytes after record " +
                         std::to_string(size / static_cast<long long>(game::kRecordSize)));
  if (!repair) return;
  // The size above was read before this lock was held, and a door may have written since, so the
  // cut is not worked out from it. Keep `roster` in scope until resize_file has returned.
  game::Roster roster;  // the lock; the count is taken again under it
  fs::resize_file(path, static_cast<std::uintmax_t>(roster.Count()) * game::kRecordSize);
  report.repaired.push_back("cut the partial record off " + path);
}

// Groups the record numbers by the name field as stored. The map makes the findings come out in
// name order, and within one finding the numbers keep the order of `players`.
void CheckNames(const std::vector<Wrestler>& players, CheckReport& report) {
  std::map<std::string, std::vector<std::int32_t>> numbers;
  for (const Wrestler& player : players)
    numbers[player.record.name.Text()].push_back(player.number);
  for (const auto& [name, records] : numbers) {
    if (records.size() < 2) continue;
    std::string list;
    for (std::int32_t number : records) list += (list.empty() ? "" : ", ") + std::to_string(number);
    // A name that fills the field may be the first 25 characters of a longer one, whose caller
    // is enrolled afresh on every call.
    const bool full = door::TrimRight(name).size() == game::kNameWidth;
    report.found.push_back(
        "records " + list + " hold one name, " + Quoted(door::TrimRight(name)) +
        (full ? " (a caller whose name is longer than 25 characters gets a record on every "
                "call; delete the ones not wanted with --record N)"
              : " (the door uses the first; delete the other with --record N)"));
  }
}

// The list files as they should be for `data`, but for their update lines (line 2).
bool ListMatches(const std::string& path, const std::string& rendered) {
  // A list file that is not there counts as a mismatch, so CheckTopTen reports it and a repair
  // writes it anew.
  if (door::FileSize(path) < 0) return false;
  return door::ListShowsRendered(door::ReadTextLines(path, door::kMaxShownBytes), rendered);
}

// Works in stages: no data file ends the check silently, and a damaged one is reported or rebuilt
// alone, because the later stages compare against its entries. Only a readable list is checked for
// names without a record and for list files that differ.
void CheckTopTen(const platform::Clock& clock, const std::vector<Wrestler>& players, bool repair,
                 CheckReport& report) {
  TopTenState top = ReadTopTen();
  if (!top.exists) return;
  if (top.damaged()) {
    report.found.push_back(TopTenData() + " is damaged (" + top.fault + ")");
    if (repair) {
      // The empty second argument keeps the damaged file's entries out of the rebuilt list; it
      // comes from the roster alone.
      RewriteTopTen(clock, [&](door::TopTenData& data) { data.entries = BestTen(players, {}); });
      report.repaired.push_back("rebuilt " + TopTenData() + " and its lists from the roster");
    }
    return;
  }
  std::vector<std::string> orphans;
  for (const door::TopTenEntry& entry : top.data.entries) {
    if (IsFree(entry)) continue;
    bool known = false;
    for (const Wrestler& player : players) known = known || NameIs(player.record, entry.name);
    if (!known) orphans.push_back(entry.name);
  }
  for (const std::string& name : orphans) {
    report.found.push_back("the top ten lists " + Quoted(name) + ", who has no roster record");
  }
  // Rendered from the entries as they stand, names without a record included, so such a name does
  // not by itself make the list files count as mismatched.
  door::TopTenFiles files = door::RenderTopTen(top.data, game::kProgramTitle, {}, {});
  const bool lists_match = ListMatches(top.data.list_name, files.plain) &&
                           ListMatches(door::ColouredListName(top.data.list_name), files.coloured);
  if (!lists_match) {
    report.found.push_back("the list files " + top.data.list_name + " and " +
                           door::ColouredListName(top.data.list_name) + " do not match " +
                           TopTenData());
  }
  if (!repair || (orphans.empty() && lists_match)) return;
  // Names are removed from the data handed to the callback, not from `top`, which was read earlier
  // and may be out of date. With no orphans the callback changes nothing, and the rewrite itself
  // brings the list files back in line.
  RewriteTopTen(clock, [&](door::TopTenData& data) {
    for (const std::string& name : orphans) RemoveEntries(data.entries, name);
  });
  if (!orphans.empty())
    report.repaired.push_back("took the names without a record off the top ten");
  report.repaired.push_back("wrote the three top-ten files anew from " + TopTenData());
}

// The temporary file of a replacement, stale once its writer is gone (a live writer's file is
// its replacement in progress).
void CheckTempFiles(bool repair, CheckReport& report) {
  for (const fs::directory_entry& entry : fs::directory_iterator(".")) {
    const std::string name = entry.path().filename().string();
    if (!entry.is_regular_file()) continue;
    const std::optional<long> writer = platform::StagedFileWriter(name);
    // Both tests must hold: the name has to yield a writer, and that writer has to be gone. Other
    // files in the folder are left alone.
    if (!writer || !platform::WriterGone(*writer)) continue;
    report.found.push_back("a temporary file left behind: " + name);
    // fs::remove returns false when the file has vanished in the meantime, and then no repair is
    // claimed.
    if (repair && fs::remove(entry.path())) report.repaired.push_back("removed " + name);
  }
}

void CheckErrorLog(const platform::CalendarDate& since, CheckReport& report) {
  int errors = 0;
  for (const LogLine& line : ReadErrorLog()) {
    // The `since` day itself counts. Lines that could not be read as an error have no date to
    // compare and are left out.
    if (line.error && !Before(line.error->date, since)) ++errors;
  }
  if (errors > 0) {
    report.found.push_back(std::string(kErrorLog) + " holds " + std::to_string(errors) +
                           (errors == 1 ? " error" : " errors") + " since " + IsoDate(since) +
                           " (see brawlton-sysop log)");
  }
}

}  // namespace

// The roster is mended before ReadPlayers, so the name and top-ten checks work on the file after
// the cut. They share that one reading of the players. A finding stays in the report even when it
// has been repaired.
CheckReport Check(const platform::Clock& clock, bool repair, const platform::CalendarDate& since) {
  CheckReport report;
  CheckRoster(repair, report);
  std::vector<Wrestler> players = ReadPlayers();
  CheckNames(players, report);
  CheckTopTen(clock, players, repair, report);
  CheckTempFiles(repair, report);
  CheckErrorLog(since, report);
  return report;
}

}  // namespace sysop
