// The reader of VANTRY.ERR. The log is text any program may have appended to, so every field is
// checked and a line in no known form is kept as text.
#include "sysop/error_log.h"

#include <charconv>
#include <cstdio>
#include <tuple>

#include "door/vantry/files.h"

namespace sysop {
namespace {

void SkipBlanks(std::string_view& text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
}

bool Take(std::string_view& text, std::string_view word) {
  if (!text.starts_with(word)) return false;
  text.remove_prefix(word.size());
  return true;
}

std::optional<int> TakeNumber(std::string_view& text) {
  SkipBlanks(text);
  int value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end == text.data()) return std::nullopt;
  text.remove_prefix(static_cast<std::size_t>(end - text.data()));
  SkipBlanks(text);
  return value;
}

// Exactly `digits` digits.
std::optional<int> Digits(std::string_view text, std::size_t at, std::size_t digits) {
  if (at + digits > text.size()) return std::nullopt;
  int value = 0;
  for (std::size_t i = at; i < at + digits; ++i) {
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

bool ValidDate(const platform::CalendarDate& date) {
  return date.month >= 1 && date.month <= 12 && date.day >= 1 && date.day <= 31;
}

}  // namespace

std::optional<LoggedError> ParseErrorLine(std::string_view line) {
  LoggedError logged;
  if (!Take(line, "Vantry: ERROR #")) return std::nullopt;
  std::optional<int> number = TakeNumber(line);
  if (!number) return std::nullopt;
  logged.number = *number;
  if (Take(line, "in Line")) {
    logged.location = TakeNumber(line);
    if (!logged.location) return std::nullopt;
  }
  if (!Take(line, "ON ") || line.size() != 10 + 4 + 8 || line[2] != '-' || line[5] != '-' ||
      line.substr(10, 4) != " AT " || line[16] != ':' || line[19] != ':') {
    return std::nullopt;
  }
  std::optional<int> month = Digits(line, 0, 2), day = Digits(line, 3, 2),
                     year = Digits(line, 6, 4);
  if (!month || !day || !year || !Digits(line, 14, 2) || !Digits(line, 17, 2) ||
      !Digits(line, 20, 2)) {
    return std::nullopt;
  }
  logged.date = {*year, *month, *day};
  if (!ValidDate(logged.date)) return std::nullopt;
  logged.time = std::string(line.substr(14));
  return logged;
}

bool Before(const platform::CalendarDate& a, const platform::CalendarDate& b) {
  return std::tie(a.year, a.month, a.day) < std::tie(b.year, b.month, b.day);
}

std::string IsoDate(const platform::CalendarDate& date) {
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", date.year % 10000, date.month % 100,
                date.day % 100);
  return text;
}

std::optional<platform::CalendarDate> ParseIsoDate(std::string_view text) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  std::optional<int> year = Digits(text, 0, 4), month = Digits(text, 5, 2),
                     day = Digits(text, 8, 2);
  if (!year || !month || !day) return std::nullopt;
  platform::CalendarDate date{*year, *month, *day};
  if (!ValidDate(date)) return std::nullopt;
  return date;
}

std::vector<LogLine> ReadErrorLog() {
  std::vector<LogLine> lines;
  const long long size = door::FileSize(std::string(door::kErrorLogName));
  if (size < 0) return lines;
  // The whole log: the newest lines are at its end.
  for (std::string& text :
       door::ReadTextLines(std::string(door::kErrorLogName), static_cast<std::size_t>(size))) {
    std::optional<LoggedError> error = ParseErrorLine(text);
    lines.push_back({std::move(text), error});
  }
  return lines;
}

}  // namespace sysop
