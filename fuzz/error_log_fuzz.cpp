// VANTRY.ERR as brawlton-sysop reads it back: any bytes, one line per LF or CR LF. A line either
// reads as a logged error, whose date is a calendar date and whose time is HH:MM:SS, or as text; a
// logged error written again in the door's own form reads back to the same fields.
#include <string>

#include "door/vantry/numbers.h"
#include "fuzz_support.h"
#include "sysop/error_log.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input = fuzz::AsText(data, size);
  while (!input.empty()) {
    const std::size_t end = std::min(input.find('\n'), input.size());
    std::string_view line = input.substr(0, end);
    if (line.ends_with('\r')) line.remove_suffix(1);  // CR LF, as the log is read
    std::optional<sysop::LoggedError> error = sysop::ParseErrorLine(line);
    input.remove_prefix(std::min(input.size(), end + 1));
    if (!error) continue;
    fuzz::Require(error->date.month >= 1 && error->date.month <= 12 && error->date.day >= 1 &&
                      error->date.day <= 31,
                  "a logged date is a calendar date");
    fuzz::Require(error->time.size() == 8 && error->time[2] == ':' && error->time[5] == ':',
                  "a logged time is HH:MM:SS");
    fuzz::Require(sysop::ParseIsoDate(sysop::IsoDate(error->date)).has_value(),
                  "the date shows as YYYY-MM-DD");
    std::string again = "Vantry: ERROR # " + door::NumberText(error->number);
    if (error->location) again += " in Line" + door::NumberText(*error->location);
    const std::string date = sysop::IsoDate(error->date);
    again += " ON " + date.substr(5, 2) + "-" + date.substr(8, 2) + "-" + date.substr(0, 4) +
             " AT " + error->time;
    std::optional<sysop::LoggedError> back = sysop::ParseErrorLine(again);
    fuzz::Require(back && back->number == error->number && back->location == error->location &&
                      back->time == error->time && !sysop::Before(back->date, error->date) &&
                      !sysop::Before(error->date, back->date),
                  "a logged error written in the door's form reads back the same");
  }
  return 0;
}
