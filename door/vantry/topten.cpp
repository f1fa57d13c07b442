// The top-ten list: the data file's reader, the merge of a caller's score, the plain and
// coloured list lines, and the two kit operations on them, UpdateTopTen and OfferTopTen.
//
// Several nodes may play at once in one folder. UpdateTopTen therefore holds the lock file
// "<door_id>.LCK" from reading the data file until all three files are written, and replaces
// each file whole (temporary file, flush, rename) so that OfferTopTen and the champion screen of
// another node read either the old or the new list, never half of one. No check point runs
// while the lock is held: a sysop's chat or shell must not keep the other nodes waiting.
#include "door/vantry/topten.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <system_error>

#include "door/vantry/files.h"
#include "door/vantry/numbers.h"
#include "door/vantry/vantry.h"
#include "platform/file_lock.h"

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

// The platform's file errors as the kit's run-time errors.
template <typename Action>
void AsRuntimeFault(Action action) {
  try {
    action();
  } catch (const std::system_error& error) {
    throw RuntimeFault{ErrorNumberFromErrno(error.code().value()), 0};
  }
}

}  // namespace

std::string TopTenDataName(std::string_view door_id) { return Trim(door_id) + ".BUL"; }
std::string TopTenLockName(std::string_view door_id) { return Trim(door_id) + ".LCK"; }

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
  std::size_t dot = plain_name.find('.');
  if (dot == std::string_view::npos) {
    return std::string(plain_name.substr(0, plain_name.size() < 8 ? plain_name.size() : 7)) + "G";
  }
  std::size_t stem = dot < 8 ? dot : 7;
  return std::string(plain_name.substr(0, stem)) + "G" + std::string(plain_name.substr(dot));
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

void UpdateTopTen(double score) {
  // No check point before the update: a match just won has already added to the roster, and a
  // caller who hangs up on the win screen must still find that score on the list.
  std::string data_name = TopTenDataName(state.door_id);
  AsRuntimeFault([&] {
    platform::FileLock lock(TopTenLockName(state.door_id));
    // A missing data file, or one too short to be a list, is started afresh; the rewrite
    // below replaces it, so no reader ever finds it deleted.
    std::vector<std::string> lines =
        FileSize(data_name) < 10 ? FreshTopTenLines(state.door_id) : ReadTextLines(data_name);
    TopTenData data = ParseTopTenData(lines);
    state.top_ten_list_name = data.list_name;
    MergeTopTen(data.entries, score, state.user_name);
    platform::TimeOfDay now = kit.io.clock->Now();
    platform::CalendarDate today = kit.io.clock->Today();
    TopTenFiles files = RenderTopTen(data, state.program_title, today, now);
    platform::ReplaceFile(data.list_name, files.plain);
    platform::ReplaceFile(data_name, files.data);
    platform::ReplaceFile(ColouredListName(data.list_name), files.coloured);
  });
  CheckPoint();
}

void OfferTopTen() {
  ClearScreen();
  Print("                Would you like to see the Top Ten List? [Y/n] > ", 14, 0, 0, 0, 11, 1, 0,
        0, 0);
  GetInput(1, 0);
  if (UpperCase(state.input_text) == "N") return;

  std::string data_name = TopTenDataName(state.door_id);
  if (FileMissing(data_name) == 0) {
    bool damaged = false;
    AsRuntimeFault([&] {
      // Under the lock, so that a damaged file is not deleted just as another node
      // replaces it with a good one.
      platform::FileLock lock(TopTenLockName(state.door_id));
      long long size = FileSize(data_name);
      if (size < 0) return;  // gone meanwhile: keep the name of this call's last update
      if (size < 10) {
        damaged = true;
        if (std::remove(data_name.c_str()) != 0) {
          throw RuntimeFault{ErrorNumberFromErrno(errno), 0};
        }
        return;
      }
      state.top_ten_list_name = LineAt(ReadTextLines(data_name), 1);
    });
    if (damaged) {
      NewLines(2);
      Print("Sorry, couldn't find the Top Ten List!", 12, 0, 0, 1, 0, 0, 1, 1, 0);
      PressEnter();
      return;
    }
  }

  ClearScreen();
  // The colours of the coloured list file: title, update line, rules, first place, the rest.
  static constexpr std::array<int, 14> kLineColours{15, 10, 14, 12, 11, 11, 11,
                                                    11, 11, 11, 11, 11, 11, 14};
  std::vector<std::string> lines = ReadTextLines(state.top_ten_list_name);
  for (std::size_t number = 1; number <= kLineColours.size(); ++number) {
    Print(LineAt(lines, number), kLineColours[number - 1], 0, 0, 0, 0, 0, 1, 0, 0);
  }
  PressEnter();
}

}  // namespace door
