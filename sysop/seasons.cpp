// Archiving a season and listing the archived ones.
#include "sysop/seasons.h"

#include <algorithm>
#include <charconv>
#include <optional>

#include "door/vantry/files.h"
#include "door/vantry/kit.h"
#include "game/brt1/roster.h"
#include "platform/file_lock.h"
#include "sysop/error_log.h"
#include "sysop/players.h"
#include "sysop/topten_files.h"

namespace sysop {
namespace {

namespace fs = std::filesystem;

// The whole file, however big: what is kept of a season is all of it.
std::string Bytes(const std::string& path) {
  const long long size = door::FileSize(path);
  std::vector<std::uint8_t> bytes =
      door::ReadBytes(path, size < 0 ? 0 : static_cast<std::size_t>(size));
  return std::string(bytes.begin(), bytes.end());
}

// Copies `name` into `folder` the door's way, when it exists.
void Keep(const std::string& name, const std::string& folder) {
  if (door::FileSize(name) < 0) return;
  platform::ReplaceFile(folder + "/" + fs::path(name).filename().string(), Bytes(name));
}

constexpr std::string_view kSeasonPrefix = "season-";
constexpr std::size_t kIsoDateLength = 10;

// The date and number of a season folder's name; nothing for any other name.
std::optional<std::pair<platform::CalendarDate, int>> SeasonOf(std::string_view name) {
  if (!name.starts_with(kSeasonPrefix)) return std::nullopt;
  name.remove_prefix(kSeasonPrefix.size());
  std::optional<platform::CalendarDate> date = ParseIsoDate(name.substr(0, kIsoDateLength));
  if (!date) return std::nullopt;
  name.remove_prefix(std::min(name.size(), kIsoDateLength));
  if (name.empty()) return std::pair{*date, 1};
  int nth = 0;
  if (name.size() < 2 || name[0] != '-' || name[1] == '0') return std::nullopt;
  auto [end, error] = std::from_chars(name.data() + 1, name.data() + name.size(), nth);
  if (error != std::errc() || end != name.data() + name.size() || nth < 2) return std::nullopt;
  return std::pair{*date, nth};
}

}  // namespace

std::string SeasonFolder(const platform::CalendarDate& date, int nth) {
  return std::string(kSeasonPrefix) + IsoDate(date) + (nth > 1 ? "-" + std::to_string(nth) : "");
}

bool IsSeasonFolder(const std::string& name) { return SeasonOf(name).has_value(); }

std::string NewSeason(const platform::Clock& clock) {
  std::string folder;
  // create_directory is the test and the claim in one, so two sysops never share a folder.
  for (int nth = 1; folder.empty() || !fs::create_directory(folder); ++nth) {
    folder = SeasonFolder(clock.Today(), nth);
  }
  // Everything is kept before anything is emptied, so that a failure (a full disk) leaves the
  // season running as it was. The roster's lock is held throughout, the top ten's inside it (no
  // door ever waits for the roster while it holds the top ten's, so this cannot deadlock).
  game::Roster roster;
  Keep(std::string(game::kRosterFile), folder);
  RewriteTopTen(clock, [&](door::TopTenData& data) {
    // Inside the lock: the files kept are the ones the fresh list replaces.
    Keep(TopTenData(), folder);
    Keep(data.list_name, folder);
    Keep(door::ColouredListName(data.list_name), folder);
    data.entries = door::TopTenList{};
  });
  fs::resize_file(std::string(game::kRosterFile), 0);
  return folder;
}

std::vector<Season> ListSeasons() {
  std::vector<Season> seasons;
  for (const fs::directory_entry& entry : fs::directory_iterator(".")) {
    const std::string name = entry.path().filename().string();
    if (!entry.is_directory() || !IsSeasonFolder(name)) continue;
    Season season;
    season.folder = name;
    const std::string roster = name + "/" + std::string(game::kRosterFile);
    const std::string bytes = door::FileSize(roster) < 0 ? std::string() : Bytes(roster);
    for (std::size_t at = 0; at + game::kRecordSize <= bytes.size(); at += game::kRecordSize) {
      game::RecordBytes record{};
      std::copy_n(bytes.begin() + static_cast<long>(at), game::kRecordSize, record.begin());
      if (!IsCleared(game::DecodeRecord(record))) ++season.wrestlers;
    }
    const std::string data = name + "/" + TopTenData();
    if (door::FileSize(data) >= 10) {
      std::vector<std::string> lines = door::ReadTextLines(data);
      if (lines.size() >= 11) {
        door::TopTenEntry first = door::ParseTopTenData(lines).entries[0];
        if (!IsFree(first)) {
          season.champion = first.name;
          season.champion_score = first.score;
        }
      }
    }
    seasons.push_back(season);
  }
  std::sort(seasons.begin(), seasons.end(), [](const Season& a, const Season& b) {
    const auto [a_date, a_nth] = *SeasonOf(a.folder);
    const auto [b_date, b_nth] = *SeasonOf(b.folder);
    if (Before(a_date, b_date) || Before(b_date, a_date)) return Before(a_date, b_date);
    return a_nth < b_nth;
  });
  return seasons;
}

}  // namespace sysop
