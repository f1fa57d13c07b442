// The sysop's top-ten operations over the kit's parser, merge rules and formatter.
#include "sysop/topten_files.h"

#include <algorithm>

#include "door/vantry/files.h"
#include "door/vantry/kit.h"
#include "game/brt1/main_flow.h"
#include "platform/file_lock.h"
#include "sysop/check.h"

namespace sysop {
namespace {

constexpr long long kShortestData = 10;

// What keeps the door from reading the data file of `size` bytes as a list; "" when it can.
std::string DataFault(long long size, const std::vector<std::string>& lines) {
  if (size < kShortestData) return "too short to hold a list";
  return door::TopTenDataFault(lines, game::kDoorId, OwnFiles());
}

// A name entered by the door and a record: both by the roster's name rule.
bool EntryIs(const door::TopTenEntry& entry, const game::PlayerRecord& record) {
  return NameIs(record, entry.name);
}

}  // namespace

std::vector<std::string> OwnFiles() {
  return {std::string(game::kRosterFile), std::string(game::kHelpFile), std::string(kCheckMark)};
}

std::string TopTenData() { return door::TopTenDataName(game::kDoorId); }
std::string TopTenLock() { return door::TopTenLockName(game::kDoorId); }

TopTenState ReadTopTen() {
  TopTenState state;
  if (door::FileSize(TopTenData()) < 0) return state;  // reading creates nothing, not even the lock
  platform::FileLock lock(TopTenLock());
  const long long size = door::FileSize(TopTenData());
  if (size < 0) return state;
  state.exists = true;
  std::vector<std::string> lines = door::ReadTextLines(TopTenData(), door::kMaxShownBytes);
  state.fault = DataFault(size, lines);
  if (!state.damaged()) state.data = door::ParseTopTenData(lines);
  return state;
}

std::string RewriteTopTen(const platform::Clock& clock,
                          const std::function<void(door::TopTenData&)>& change) {
  platform::FileLock lock(TopTenLock());
  std::vector<std::string> fresh = door::FreshTopTenLines(game::kDoorId);
  const long long size = door::FileSize(TopTenData());
  std::vector<std::string> lines =
      size < 0 ? fresh : door::ReadTextLines(TopTenData(), door::kMaxShownBytes);
  std::string aside;
  if (!DataFault(size, lines).empty()) {
    std::vector<std::string> kept = fresh;
    // Line 1 counts when it was read whole (a line end after it, within what the door reads).
    if (size >= kShortestData && lines.size() > 1) kept[0] = lines[0];
    lines = door::TopTenDataFault(kept, game::kDoorId, OwnFiles()).empty() ? kept : fresh;
    if (size >= kShortestData)
      aside = door::KeepDataFileAside(TopTenData(), clock.Today(), clock.Now());
  }
  door::TopTenData data = door::ParseTopTenData(lines);
  change(data);
  door::TopTenFiles files =
      door::RenderTopTen(data, game::kProgramTitle, clock.Today(), clock.Now());
  // The kit's order, which a killed rewrite leaves for the next door to mend.
  door::ReplaceTopTenFiles(TopTenData(), data.list_name, files);
  return aside;
}

door::TopTenList BestTen(const std::vector<Wrestler>& players, const door::TopTenList& current) {
  std::vector<Wrestler> ranked;
  for (const Wrestler& player : players) {
    if (player.record.score > 0) ranked.push_back(player);
  }
  std::stable_sort(ranked.begin(), ranked.end(), [](const Wrestler& a, const Wrestler& b) {
    return a.record.score > b.record.score;
  });
  door::TopTenList list{};
  for (std::size_t place = 0; place < list.size() && place < ranked.size(); ++place) {
    const game::PlayerRecord& record = ranked[place].record;
    list[place].score = record.score;
    list[place].name = record.name.Trimmed();
    auto listed = std::find_if(current.begin(), current.end(), [&](const door::TopTenEntry& entry) {
      return !IsFree(entry) && EntryIs(entry, record);
    });
    if (listed != current.end()) list[place].name = listed->name;
  }
  return list;
}

int RemoveEntries(door::TopTenList& list, std::string_view name) {
  game::PlayerRecord named;
  named.name.Set(game::RosterKey(name));
  door::TopTenList kept{};
  std::size_t next = 0;
  for (const door::TopTenEntry& entry : list) {
    if (!IsFree(entry) && EntryIs(entry, named)) continue;
    kept[next++] = entry;
  }
  const int removed = static_cast<int>(list.size() - next);
  list = kept;
  return removed;
}

bool IsFree(const door::TopTenEntry& entry) { return entry == door::TopTenEntry{}; }

}  // namespace sysop
