// The checks and mends of `check`. Each reads under the lock of the file it looks at and each
// mend takes that lock afresh, so doors keep playing meanwhile.
#include "sysop/check.h"

#include <algorithm>
#include <filesystem>
#include <map>

#include "door/getsys/getsys.h"
#include "door/vantry/files.h"
#include "door/vantry/kit.h"
#include "door/vantry/numbers.h"
#include "game/brt1/main_flow.h"
#include "game/brt1/roster.h"
#include "platform/file_lock.h"
#include "sysop/error_log.h"
#include "sysop/players.h"
#include "sysop/topten_files.h"
#include "text/ascii.h"

namespace sysop {
namespace {

namespace fs = std::filesystem;

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

// The file is sound when its size is a whole number of records. If a record were 100 bytes, a file
// of 250 would be reported with a partial record of 50 bytes after record 2. A file that is not
// there (a negative size) is no finding. This first look only decides whether there is something
// to report; the cut works from a second look.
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
  game::Roster roster;  // the lock; the size is taken again under it
  // A door may have completed or added a record since the first look, so a cut reckoned from the
  // old size could take good bytes. If the file has become whole meanwhile, the remainder is 0 and
  // the resize leaves its length as it is.
  const long long locked_size = door::FileSize(path);
  const long long record_size = static_cast<long long>(game::kRecordSize);
  fs::resize_file(path, static_cast<std::uintmax_t>(locked_size - locked_size % record_size));
  report.repaired.push_back("cut the partial record off " + path);
}

// Groups the record numbers by name; a group of two or more is a finding. The map brings the
// findings out in the order of the names, and the numbers within one stay in the order of
// `players`.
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
    const bool full = text::TrimRight(name).size() == game::kNameWidth;
    report.found.push_back(
        "records " + list + " hold one name, " + Quoted(text::TrimRight(name)) +
        (full ? " (a caller whose name is longer than 25 characters gets a record on every "
                "call; delete the ones not wanted with --record N)"
              : " (the door uses the first; delete the other with --record N)"));
  }
}

// The list files as they should be for `data`, but for their update lines (line 2).
bool ListMatches(const std::string& path, const std::string& rendered) {
  // A missing list counts as one that does not match, so a repair writes it again.
  if (door::FileSize(path) < 0) return false;
  return door::ListShowsRendered(door::ReadTextLines(path, door::kMaxShownBytes), rendered);
}

// Compares the top ten with the roster first, then the two list files with the top ten. Findings
// are gathered before anything is written, and at most one rewrite follows, chosen by what was
// found.
void CheckTopTen(const platform::Clock& clock, const std::vector<Wrestler>& players, bool repair,
                 CheckReport& report) {
  TopTenState top = ReadTopTen();
  if (!top.exists) return;
  if (top.damaged()) {
    report.found.push_back(TopTenData() + " is damaged (" + top.fault + ")");
    if (repair) {
      // The entries of a damaged file are not used: the best ten start from an empty list here,
      // while the rebuild for differing scores further down hands over the entries that stand.
      const std::string aside = RewriteTopTen(
          clock, [&](door::TopTenData& data) { data.entries = BestTen(players, {}); });
      if (!aside.empty()) report.repaired.push_back("kept the damaged file as " + aside);
      report.repaired.push_back("rebuilt " + TopTenData() + " and its lists from the roster");
    }
    // The entries and the list name of a damaged file are nothing to compare by, so the later
    // checks are left out whether or not it was mended.
    return;
  }
  std::vector<std::string> orphans;
  bool scores_differ = false;
  for (const door::TopTenEntry& entry : top.data.entries) {
    if (IsFree(entry)) continue;
    // The door's lookup: the first record of the name.
    auto wrestler = std::find_if(players.begin(), players.end(), [&](const Wrestler& player) {
      return NameIs(player.record, entry.name);
    });
    if (wrestler == players.end()) {
      orphans.push_back(entry.name);
      report.found.push_back("the top ten lists " + Quoted(entry.name) +
                             ", who has no roster record");
    } else if (entry.score != wrestler->record.score) {
      scores_differ = true;
      report.found.push_back("the top ten lists " + Quoted(entry.name) + " with " +
                             text::Trim(door::BlankLedNumber(entry.score)) + ", but record " +
                             std::to_string(wrestler->number) + " holds a score of " +
                             std::to_string(wrestler->record.score));
    }
  }
  // The lists are rendered from the data as it was read, before any mend. Both files must match; a
  // fault in either has the pair written again.
  door::TopTenFiles files = door::RenderTopTen(top.data, game::kProgramTitle, {}, {});
  const bool lists_match = ListMatches(top.data.list_name, files.plain) &&
                           ListMatches(door::ColouredListName(top.data.list_name), files.coloured);
  if (!lists_match) {
    report.found.push_back("the list files " + top.data.list_name + " and " +
                           door::ColouredListName(top.data.list_name) + " do not match " +
                           TopTenData());
  }
  // A differing score takes the wider mend, a rebuild from the roster, and ends there. Otherwise
  // the names without a record are taken off, or the lists are just written again.
  if (!repair || (orphans.empty() && !scores_differ && lists_match)) return;
  if (scores_differ) {
    RewriteTopTen(clock,
                  [&](door::TopTenData& data) { data.entries = BestTen(players, data.entries); });
    report.repaired.push_back("rebuilt the top ten from the roster");
    return;
  }
  // The removal goes by name and not by place, since the entries handed in here may have moved
  // since the check read them. When only the list files were wrong, `orphans` is empty, the
  // entries stay as they are, and the rewrite itself is the mend.
  RewriteTopTen(clock, [&](door::TopTenData& data) {
    for (const std::string& name : orphans) RemoveEntries(data.entries, name);
  });
  if (!orphans.empty())
    report.repaired.push_back("took the names without a record off the top ten");
  report.repaired.push_back("wrote the three top-ten files anew from " + TopTenData());
}

// The staged copy of one of the door's files, stale once its writer is gone (a live writer's
// file is its replacement in progress).
void CheckTempFiles(bool repair, CheckReport& report) {
  // Read afresh, so after a repair the list name comes from the mended file. Without a sound data
  // file the name stays empty, and just the default list's copies are looked for.
  TopTenState top = ReadTopTen();
  const std::string list_name = top.exists && !top.damaged() ? top.data.list_name : "";
  for (const fs::directory_entry& entry : fs::directory_iterator(".")) {
    const std::string name = entry.path().filename().string();
    if (!entry.is_regular_file() || !IsStagedCopyOfOwnFile(name, list_name)) continue;
    const std::optional<long> writer = platform::StagedFileWriter(name);
    // Both conditions protect a file in use: a name that yields no writer is left alone, and so is
    // the copy of a process that still runs.
    if (!writer || !platform::WriterGone(*writer)) continue;
    report.found.push_back("a temporary file left behind: " + name);
    // The removal answers false when the file has gone in the meantime, and then no repair is
    // claimed.
    if (repair && fs::remove(entry.path())) report.repaired.push_back("removed " + name);
  }
}

// With the year first and the time last, comparing two stamps as text compares them in time:
// "2027-01-02 09:41:02" is greater than "2027-01-01 23:59:59". The counting and the mark below
// both rely on this.
std::string Stamp(const LoggedError& error) { return IsoDate(error.date) + " " + error.time; }

// The newest error a repair noted; "" when none did.
std::string NotedStamp() {
  // A missing or empty mark gives "", which sorts before every stamp, so all logged errors count
  // as new.
  const std::string mark(kCheckMark);
  if (door::FileSize(mark) < 0) return "";
  std::vector<std::string> lines = door::ReadTextLines(mark, door::kMaxShownBytes);
  return lines.empty() ? "" : text::Trim(lines.front());
}

void CheckErrorLog(bool repair, const std::optional<platform::CalendarDate>& since,
                   CheckReport& report) {
  const std::string noted = since ? "" : NotedStamp();
  int errors = 0;
  std::string newest;
  for (const LogLine& line : ReadErrorLog()) {
    if (!line.error) continue;
    const std::string stamp = Stamp(*line.error);
    // Taken over all errors, counted or not, so that the mark a repair writes covers the whole
    // log.
    newest = std::max(newest, stamp);
    // A date given by the sysop includes that day itself. The mark excludes its own second: an
    // error with the same stamp as the noted one counts as seen.
    if (since ? !Before(line.error->date, *since) : stamp > noted) ++errors;
  }
  if (errors == 0) return;
  const std::string count = std::to_string(errors) + (errors == 1 ? " error" : " errors");
  if (since) {
    report.found.push_back(std::string(door::kErrorLogName) + " holds " + count + " since " +
                           IsoDate(*since) + " (see brawlton-sysop log)");
  } else {
    report.found.push_back(std::string(door::kErrorLogName) + " holds " + count +
                           (noted.empty() ? "" : " logged after " + noted) +
                           " (see brawlton-sysop log; check --repair marks them seen)");
  }
  // The mark is read here again because `noted` is left empty when a date was given. The
  // comparison keeps the mark from moving back to an older stamp.
  if (!repair || newest <= NotedStamp()) return;
  platform::ReplaceFile(std::string(kCheckMark), newest + "\r\n");
  report.repaired.push_back("noted the errors logged up to " + newest + " as seen in " +
                            std::string(kCheckMark));
}

}  // namespace

// Works backwards from the staged name to the file it was to replace: "BRT1.BUL.1234.1.tmp" stands
// for BRT1.BUL. Drop files are recognised in either case, while the other names must match
// exactly. An empty `list_name` adds nothing to the default names.
bool IsStagedCopyOfOwnFile(std::string_view file_name, std::string_view list_name) {
  const std::optional<std::string> target = platform::StagedFileTarget(file_name);
  if (!target) return false;
  const std::string default_list = door::FreshTopTenLines(game::kDoorId).front();
  std::vector<std::string> own{std::string(game::kRosterFile), TopTenData(), default_list,
                               door::ColouredListName(default_list), std::string(kCheckMark)};
  if (!list_name.empty()) {
    own.emplace_back(list_name);
    own.push_back(door::ColouredListName(list_name));
  }
  if (door::ChooseDropFile(text::UpperCase(*target)) != door::DropFormat::kNone) return true;
  return std::find(own.begin(), own.end(), *target) != own.end();
}

// The order matters: the roster is cut to whole records before the players are read, and that one
// reading serves both the name check and the top-ten check. The staged copies come after the top
// ten, whose list name they depend on.
CheckReport Check(const platform::Clock& clock, bool repair,
                  const std::optional<platform::CalendarDate>& since) {
  CheckReport report;
  CheckRoster(repair, report);
  std::vector<Wrestler> players = ReadPlayers();
  CheckNames(players, report);
  CheckTopTen(clock, players, repair, report);
  CheckTempFiles(repair, report);
  CheckErrorLog(repair, since, report);
  return report;
}

}  // namespace sysop
