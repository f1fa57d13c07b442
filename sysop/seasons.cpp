// Archiving a season and listing the archived ones.
#include "sysop/seasons.h"

#include <algorithm>
#include <system_error>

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

}  // namespace

std::string SeasonFolder(const platform::CalendarDate& date) { return "season-" + IsoDate(date); }

std::string NewSeason(const platform::Clock& clock) {
  const std::string folder = SeasonFolder(clock.Today());
  if (!fs::create_directory(folder)) {
    throw std::system_error(std::make_error_code(std::errc::file_exists), folder);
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
    if (!entry.is_directory() || !name.starts_with("season-") ||
        !ParseIsoDate(std::string_view(name).substr(7))) {
      continue;
    }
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
  std::sort(seasons.begin(), seasons.end(),
            [](const Season& a, const Season& b) { return a.folder < b.folder; });
  return seasons;
}

}  // namespace sysop
