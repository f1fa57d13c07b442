// VANTRY.ERR, the kit's error log, read back: each line the door appends is
// "Vantry: ERROR # n in Line l ON MM-DD-YYYY AT HH:MM:SS" (an error the trap caught at location
// l) or the same without "in Line l" (an error noted at the end of a call).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "door/vantry/error_numbers.h"
#include "platform/clock.h"

namespace sysop {

struct LoggedError {
  platform::CalendarDate date;
  std::string time;  // HH:MM:SS as logged
  int number = 0;
  std::optional<int> location;
};

// One line of the log, or nothing when the line is not in either form.
std::optional<LoggedError> ParseErrorLine(std::string_view line);
// Whether `a` is earlier than `b`.
bool Before(const platform::CalendarDate& a, const platform::CalendarDate& b);
// "YYYY-MM-DD", and back (nothing for any other text).
std::string IsoDate(const platform::CalendarDate& date);
std::optional<platform::CalendarDate> ParseIsoDate(std::string_view text);

// The log's lines, each with its reading; a missing log has none.
struct LogLine {
  std::string text;
  std::optional<LoggedError> error;
};
std::vector<LogLine> ReadErrorLog();

}  // namespace sysop
