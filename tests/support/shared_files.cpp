// Seeding and inspecting the shared files, with the game's own record layout and the kit's own
// rendering of the top-ten files as the reference.
#include "support/shared_files.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "door/vantry/numbers.h"
#include "platform/file_lock.h"
#include "text/ascii.h"

namespace support {
namespace {

constexpr char kCrLf[] = "\r\n";

// The CR LF lines of a file; `whole` is false when the last line has no line end.
std::vector<std::string> CrLfLines(const std::string& bytes, bool* whole) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (;;) {
    std::size_t end = bytes.find(kCrLf, start);
    if (end == std::string::npos) break;
    lines.push_back(bytes.substr(start, end - start));
    start = end + 2;
  }
  *whole = start == bytes.size();
  if (!*whole) lines.push_back(bytes.substr(start));
  return lines;
}

void WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

bool IsDigits(std::string_view text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// A data-file entry line in one of the two forms the kit writes: the fresh "0,NO NAME", or the
// number text (blank or minus, digits, blank), a comma and the name.
bool EntryLineInForm(const std::string& line) {
  if (line == "0,NO NAME") return true;
  std::size_t comma = line.find(',');
  if (comma == std::string::npos || comma < 3) return false;
  std::string_view number(line.data(), comma);
  return (number[0] == ' ' || number[0] == '-') && number.back() == ' ' &&
         IsDigits(number.substr(1, number.size() - 2));
}

std::string Rule() { return std::string(79, '='); }
std::string ColouredRule() { return "\x1b[1;33;40m" + std::string(79, '\xCD'); }

}  // namespace

std::string FileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream contents;
  contents << in.rdbuf();
  return contents.str();
}

game::PlayerRecord Player(std::string_view name, std::int16_t weight, std::int16_t score,
                          std::string_view nickname, std::string_view height,
                          std::string_view age) {
  game::PlayerRecord record;
  record.name.Set(text::UpperCase(name));
  record.height.Set(height);
  record.age.Set(age);
  record.nickname.Set(text::UpperCase(nickname));
  record.weight = weight;
  record.score = score;
  return record;
}

std::string RosterBytes(const std::vector<game::PlayerRecord>& records) {
  std::string bytes;
  for (const game::PlayerRecord& record : records) {
    game::RecordBytes encoded = game::EncodeRecord(record);
    bytes.append(reinterpret_cast<const char*>(encoded.data()), encoded.size());
  }
  return bytes;
}

void WriteRoster(const std::filesystem::path& folder,
                 const std::vector<game::PlayerRecord>& records) {
  WriteBytes(folder / game::kRosterFile, RosterBytes(records));
}

RosterFile ReadRoster(const std::filesystem::path& folder) {
  std::string bytes = FileBytes(folder / game::kRosterFile);
  RosterFile roster;
  roster.bytes = bytes.size();
  roster.whole = bytes.size() % game::kRecordSize == 0;
  roster.records = DecodeRoster(bytes);
  return roster;
}

std::vector<game::PlayerRecord> DecodeRoster(const std::string& bytes) {
  std::vector<game::PlayerRecord> records;
  for (std::size_t at = 0; at + game::kRecordSize <= bytes.size(); at += game::kRecordSize) {
    game::RecordBytes record{};
    for (std::size_t i = 0; i < game::kRecordSize; ++i) {
      record[i] = static_cast<std::uint8_t>(bytes[at + i]);
    }
    records.push_back(game::DecodeRecord(record));
  }
  return records;
}

void WriteTopTen(const std::filesystem::path& folder, const door::TopTenList& entries) {
  door::TopTenData data;
  data.list_name = kTopTenPlain;
  data.entries = entries;
  door::TopTenFiles files = door::RenderTopTen(data, "Brawlton", {1993, 12, 24}, {9, 30, 0, 0});
  WriteBytes(folder / kTopTenData, files.data);
  WriteBytes(folder / kTopTenPlain, files.plain);
  WriteBytes(folder / kTopTenColoured, files.coloured);
}

std::string TopTenProblems(const std::filesystem::path& folder, bool same_update) {
  std::ostringstream problems;
  bool whole = false;

  std::vector<std::string> data = CrLfLines(FileBytes(folder / kTopTenData), &whole);
  if (!whole) problems << kTopTenData << ": last line without CR LF\n";
  if (data.size() != 11) problems << kTopTenData << ": " << data.size() << " lines, not 11\n";
  door::TopTenList entries{};
  if (data.size() >= 11) {
    if (data[0] != kTopTenPlain) problems << kTopTenData << ": line 1 is [" << data[0] << "]\n";
    for (int place = 1; place <= door::kTopTenPlaces; ++place) {
      const std::string& line = data[static_cast<std::size_t>(place)];
      if (!EntryLineInForm(line)) problems << kTopTenData << ": entry [" << line << "]\n";
      entries[static_cast<std::size_t>(place - 1)] = door::ParseTopTenEntry(line);
      if (place > 1 && entries[static_cast<std::size_t>(place - 1)].score >
                           entries[static_cast<std::size_t>(place - 2)].score) {
        problems << kTopTenData << ": place " << place << " above place " << place - 1 << "\n";
      }
    }
  }

  std::vector<std::string> plain = CrLfLines(FileBytes(folder / kTopTenPlain), &whole);
  if (!whole) problems << kTopTenPlain << ": last line without CR LF\n";
  if (plain.size() != 14) {
    problems << kTopTenPlain << ": " << plain.size() << " lines, not 14\n";
  } else {
    if (plain[0].find("Brawlton Top Ten Scores") == std::string::npos) {
      problems << kTopTenPlain << ": no title\n";
    }
    if (plain[1].find("Last updated on ") == std::string::npos) {
      problems << kTopTenPlain << ": no update line\n";
    }
    if (plain[2] != Rule() || plain[13] != Rule()) problems << kTopTenPlain << ": rules\n";
    for (int place = 1; place <= door::kTopTenPlaces; ++place) {
      const std::string& line = plain[static_cast<std::size_t>(place) + 2];
      std::string rank =
          std::string(place == 10 ? 9 : 10, ' ') + " " + std::to_string(place) + ". ";
      bool in_form = line.size() == 63 && line.compare(0, rank.size(), rank) == 0;
      if (same_update) {
        in_form = std::vector<std::string>{line} ==
                  door::PlainEntryLines(place, entries[static_cast<std::size_t>(place - 1)]);
      }
      if (!in_form) problems << kTopTenPlain << ": entry [" << line << "]\n";
    }
  }

  std::vector<std::string> coloured = CrLfLines(FileBytes(folder / kTopTenColoured), &whole);
  if (!whole) problems << kTopTenColoured << ": last line without CR LF\n";
  if (coloured.size() != 14) {
    problems << kTopTenColoured << ": " << coloured.size() << " lines, not 14\n";
  } else {
    if (coloured[2] != ColouredRule() || coloured[13] != ColouredRule()) {
      problems << kTopTenColoured << ": rules\n";
    }
    for (int place = 1; place <= door::kTopTenPlaces; ++place) {
      const std::string& line = coloured[static_cast<std::size_t>(place) + 2];
      bool in_form = line.rfind(place == 1 ? "\x1b[1;31;40m" : "\x1b[1;36;40m", 0) == 0;
      if (same_update) {
        in_form =
            line == door::ColouredEntryLine(place, entries[static_cast<std::size_t>(place - 1)]);
      }
      if (!in_form) problems << kTopTenColoured << ": entry " << place << "\n";
    }
  }
  return problems.str();
}

door::TopTenList ReadTopTen(const std::filesystem::path& folder) {
  bool whole = false;
  std::vector<std::string> data = CrLfLines(FileBytes(folder / kTopTenData), &whole);
  if (!whole || data.size() != 11) throw std::runtime_error("top-ten data file not complete");
  door::TopTenList entries{};
  for (int place = 1; place <= door::kTopTenPlaces; ++place) {
    entries[static_cast<std::size_t>(place - 1)] =
        door::ParseTopTenEntry(data[static_cast<std::size_t>(place)]);
  }
  return entries;
}

SharedFiles ReadSharedFiles(const std::filesystem::path& folder, bool same_update) {
  SharedFiles files;
  // The roster's lock is held on while the lists are read, so that no win is added to the
  // roster between the two reads (the door never holds both locks, so this cannot deadlock).
  platform::FileLock roster_lock((folder / game::kRosterFile).string());
  files.roster = ReadRoster(folder);
  platform::FileLock lock((folder / door::TopTenLockName("BRT1")).string());
  files.top_ten_problems = TopTenProblems(folder, same_update);
  if (files.top_ten_problems.empty()) files.top_ten = ReadTopTen(folder);
  return files;
}

std::string WriteNodeCall(const std::filesystem::path& folder, int node, const DoorSys& door_sys) {
  const std::string name = "node" + std::to_string(node);
  std::filesystem::create_directories(folder / name);
  DoorSys call = door_sys;
  call.node_number = node;
  WriteBytes(folder / name / "DOOR.SYS", DoorSysText(call));
  WriteBytes(folder / (name + ".cfg"), name + "/DOOR.SYS\r\nThe Test Board\r\nSam\r\nSysop\r\n");
  return name + ".cfg";
}

std::vector<std::string> LeftoverTempFiles(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    std::string name = entry.path().filename().string();
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".tmp") == 0) names.push_back(name);
  }
  return names;
}

}  // namespace support
