// Local date and time to and from seconds since 1970, through the C library's time zone.
#include "league/league_time.h"

#include <cstdio>
#include <ctime>

namespace league {

LocalTime ToLocalTime(std::int64_t seconds) {
  std::time_t when = static_cast<std::time_t>(seconds);
  std::tm local{};
  localtime_r(&when, &local);
  return {{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday},
          {local.tm_hour, local.tm_min, local.tm_sec, 0}};
}

std::int64_t SecondsOf(const platform::Clock& clock) {
  platform::CalendarDate date = clock.Today();
  platform::TimeOfDay time = clock.Now();
  std::tm local{};
  local.tm_year = date.year - 1900;
  local.tm_mon = date.month - 1;
  local.tm_mday = date.day;
  local.tm_hour = time.hours;
  local.tm_min = time.minutes;
  local.tm_sec = time.seconds;
  local.tm_isdst = -1;
  return static_cast<std::int64_t>(std::mktime(&local));
}

std::string TimeText(std::int64_t seconds) {
  LocalTime local = ToLocalTime(seconds);
  char text[80];  // room for six ints of any value, as the compiler checks
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", local.date.year,
                local.date.month, local.date.day, local.time.hours, local.time.minutes,
                local.time.seconds);
  return text;
}

}  // namespace league
