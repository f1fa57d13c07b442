// The league's times are seconds since 1970 (UTC), in the files and in the state kept between
// runs; the programs' clocks say the local date and time of day. These convert between them.
#pragma once

#include <cstdint>
#include <string>

#include "platform/clock.h"

namespace league {

struct LocalTime {
  platform::CalendarDate date;
  platform::TimeOfDay time;
};
LocalTime ToLocalTime(std::int64_t seconds);
// The clock's date and time as seconds since 1970.
std::int64_t SecondsOf(const platform::Clock& clock);
// "YYYY-MM-DD HH:MM:SS" in local time.
std::string TimeText(std::int64_t seconds);

}  // namespace league
