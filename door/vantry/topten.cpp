// The pure parts of the top-ten list: the data file's reader and its faults, the merge of a
// caller's score, the G rule, and the plain and coloured list lines.
#include "door/vantry/topten.h"

#include <cmath>

#include "door/getsys/drop_format.h"
#include "door/vantry/error_numbers.h"
#include "door/vantry/files.h"
#include "door/vantry/numbers.h"
#include "text/ascii.h"

namespace door {
namespace {

constexpr std::string_view kCrLf = "\r\n";
constexpr int kRuleWidth = 79;
constexpr int kScoreColumn = 60;

std::string Esc(std::string_view sequence) { return "\x1b" + std::string(sequence); }

// Blanks that centre a text of `length` on 80 columns: (80 - L) \ 2, none for a longer text.
int CentrePad(std::size_t length) {
  int pad = (80 - static_cast<int>(length)) / 2;
  return pad < 0 ? 0 : pad;
}

std::string RankText(int place, const TopTenEntry& entry) {
  return " " + std::to_string(place) + ". " + entry.name;
}

std::string TitleText(std::string_view program_title) {
  return std::string(program_title) + " Top Ten Scores";
}

void Append(std::string& file, std::string_view line) {
  file += line;
  file += kCrLf;
}

}  // namespace

std::string TopTenDataName(std::string_view door_id) { return text::Trim(door_id) + ".BUL"; }
std::string TopTenLockName(std::string_view door_id) { return text::Trim(door_id) + ".LCK"; }

TopTenEntry ParseTopTenEntry(std::string_view line) {
  std::size_t comma = line.find(',');
  if (comma == std::string_view::npos) return TopTenEntry{0, ""};
  std::string number;
  for (char c : line.substr(0, comma)) {
    if (c != ' ') number += c;
  }
  return TopTenEntry{LeadingNumber(number), std::string(line.substr(comma + 1))};
}

TopTenData ParseTopTenData(const std::vector<std::string>& lines) {
  TopTenData data;
  data.list_name = LineAt(lines, 1);
  for (int place = 1; place <= kTopTenPlaces; ++place) {
    data.entries[place - 1] = ParseTopTenEntry(LineAt(lines, static_cast<std::size_t>(place) + 1));
  }
  return data;
}

std::string ListFileNameFault(std::string_view name, std::string_view door_id,
                              const std::vector<std::string>& own_files) {
  const std::string bare = text::Trim(name);
  if (bare.empty()) return "names no list file on line 1";
  if (name.find('/') != std::string_view::npos || bare == "." || bare == "..") {
    return "names a list file outside the game folder on line 1";
  }
  std::vector<std::string> own{TopTenDataName(door_id), TopTenLockName(door_id),
                               std::string(kErrorLogName)};
  own.insert(own.end(), own_files.begin(), own_files.end());
  for (const std::string& candidate : {bare, text::Trim(ColouredListName(bare))}) {
    const std::string upper = text::UpperCase(candidate);
    bool door_file = ChooseDropFile(upper) != DropFormat::kNone || upper.ends_with(".CFG");
    for (const std::string& file : own)
      door_file = door_file || upper == text::UpperCase(text::Trim(file));
    if (door_file) return "names the door's own file " + candidate + " as a list file on line 1";
  }
  return "";
}

std::string TopTenDataFault(const std::vector<std::string>& lines, std::string_view door_id,
                            const std::vector<std::string>& own_files) {
  if (lines.size() < 1 + kTopTenPlaces) return "has fewer than 11 lines";
  if (text::Trim(lines[0]).empty()) return "names no list file on line 1";
  for (std::size_t number = 1; number <= 1 + kTopTenPlaces; ++number) {
    for (char c : lines[number - 1]) {
      if (static_cast<unsigned char>(c) < 32 || c == 127) {
        return "has a control character on line " + std::to_string(number);
      }
    }
  }
  return ListFileNameFault(lines[0], door_id, own_files);
}

std::vector<std::string> FreshTopTenLines(std::string_view door_id) {
  std::vector<std::string> lines{std::string(door_id) + ".BLT"};
  lines.resize(1 + kTopTenPlaces, "0," + std::string(kFreeName));
  return lines;
}

bool MergeTopTen(TopTenList& list, double score, std::string_view user_name) {
  int freed = kTopTenPlaces;  // v: the place that the moves overwrite
  for (int place = 1; place <= kTopTenPlaces; ++place) {
    if (list[place - 1].name != user_name) continue;
    if (list[place - 1].score >= score) return false;
    freed = place;
    break;
  }
  int target = 0;  // q: the first place with a lower score
  for (int place = 1; place <= kTopTenPlaces && target == 0; ++place) {
    if (list[place - 1].score < score) target = place;
  }
  if (target == 0) return false;
  for (int place = freed - 1; place >= target; --place) list[place] = list[place - 1];
  list[target - 1] = TopTenEntry{score, std::string(user_name)};
  return true;
}

std::string ColouredListName(std::string_view plain_name) {
  std::size_t slash = plain_name.rfind('/');
  std::string_view folder = slash == std::string_view::npos ? "" : plain_name.substr(0, slash + 1);
  std::string_view name = plain_name.substr(folder.size());
  std::size_t dot = name.find('.');
  if (dot == std::string_view::npos) {
    return std::string(folder) + std::string(name.substr(0, name.size() < 8 ? name.size() : 7)) +
           "G";
  }
  std::size_t stem = dot < 8 ? dot : 7;
  return std::string(folder) + std::string(name.substr(0, stem)) + "G" +
         std::string(name.substr(dot));
}

std::string ScoreField(double score) {
  // Halves round away from zero, as the "####" form has always rounded.
  std::string digits = PlainNumber(std::round(score));
  if (digits.size() > 4) return "%" + digits;
  return std::string(4 - digits.size(), ' ') + digits;
}

std::string UpdateText(const platform::CalendarDate& date, const platform::TimeOfDay& time) {
  return "Last updated on " + TwoDigits(date.month) + "-" + TwoDigits(date.day) + "-" +
         std::to_string(date.year) + " at " + TwoDigits(time.hours) + ":" + TwoDigits(time.minutes);
}

std::string TopTenDataLine(const TopTenEntry& entry) {
  return NumberText(entry.score) + "," + entry.name;
}

std::vector<std::string> PlainEntryLines(int place, const TopTenEntry& entry) {
  std::string line(place == kTopTenPlaces ? 9 : 10, ' ');
  line += RankText(place, entry);
  std::string score = ScoreField(entry.score);
  std::string score_line_start(kScoreColumn - 1, ' ');
  if (line.size() >= static_cast<std::size_t>(kScoreColumn)) {
    return {line, score_line_start + score};
  }
  line.resize(kScoreColumn - 1, ' ');
  return {line + score};
}

std::string ColouredEntryLine(int place, const TopTenEntry& entry) {
  std::string colour = place == 1 ? "[1;31;40m" : "[1;36;40m";
  std::string rank = RankText(place, entry);
  int indent = place == kTopTenPlaces ? 10 : 11;
  long long gap = kScoreColumn - (static_cast<long long>(rank.size()) + indent);
  return Esc(colour) + Esc("[" + std::to_string(indent) + "C") + rank + Esc(colour) +
         Esc("[" + std::to_string(gap) + "C") + ScoreField(entry.score);
}

TopTenFiles RenderTopTen(const TopTenData& data, std::string_view program_title,
                         const platform::CalendarDate& date, const platform::TimeOfDay& time) {
  TopTenFiles files;
  std::string title = TitleText(program_title);
  std::string update = UpdateText(date, time);
  int title_pad = CentrePad(title.size());
  int update_pad = CentrePad(update.size());
  std::string plain_rule(kRuleWidth, '=');
  std::string coloured_rule = Esc("[1;33;40m") + std::string(kRuleWidth, '\xCD');

  Append(files.plain, std::string(title_pad, ' ') + title);
  Append(files.plain, std::string(update_pad, ' ') + update);
  Append(files.plain, plain_rule);
  Append(files.coloured, Esc("[1;37;40m") + Esc("[" + std::to_string(title_pad) + "C") + title);
  Append(files.coloured, Esc("[1;32;40m") + Esc("[" + std::to_string(update_pad) + "C") + update);
  Append(files.coloured, coloured_rule);
  Append(files.data, data.list_name);
  for (int place = 1; place <= kTopTenPlaces; ++place) {
    const TopTenEntry& entry = data.entries[place - 1];
    Append(files.data, TopTenDataLine(entry));
    for (const std::string& line : PlainEntryLines(place, entry)) Append(files.plain, line);
    Append(files.coloured, ColouredEntryLine(place, entry));
  }
  Append(files.plain, plain_rule);
  Append(files.coloured, coloured_rule);
  return files;
}

bool ListShowsRendered(const std::vector<std::string>& lines, std::string_view rendered) {
  std::size_t number = 0;
  while (!rendered.empty()) {
    std::size_t end = rendered.find(kCrLf);
    std::string_view line = rendered.substr(0, end);
    rendered.remove_prefix(end == std::string_view::npos ? rendered.size() : end + kCrLf.size());
    ++number;
    if (number > lines.size()) return false;
    if (number != 2 && lines[number - 1] != line) return false;  // line 2: the update line
  }
  return number == lines.size();
}

}  // namespace door
