// The simulated clock: virtual seconds counted from the first midnight of the start date, so a
// call can run across midnight (the time of day wraps, the date moves on) in no real time.
#include <chrono>
#include <cmath>

#include "platform/sim/sim.h"

namespace platform::sim {

SimClock::SimClock(CalendarDate date, TimeOfDay start)
    : date_(date), now_(SecondsSinceMidnight(start)) {}

TimeOfDay SimClock::Now() const {
  // Whole hundredths, with a hair of slack so that 10.29 s is not read as 10.28 s.
  auto hundredths = static_cast<long long>(std::floor(now_ * 100.0 + 1e-6));
  hundredths %= static_cast<long long>(kSecondsPerDay) * 100;
  TimeOfDay t;
  t.hundredths = static_cast<int>(hundredths % 100);
  long long seconds = hundredths / 100;
  t.seconds = static_cast<int>(seconds % 60);
  t.minutes = static_cast<int>(seconds / 60 % 60);
  t.hours = static_cast<int>(seconds / 3600);
  return t;
}

CalendarDate SimClock::Today() const {
  using namespace std::chrono;
  const int days_on = static_cast<int>(std::floor(now_ * 100.0 + 1e-6) / (kSecondsPerDay * 100.0));
  const year_month_day start{year{date_.year}, month{static_cast<unsigned>(date_.month)},
                             day{static_cast<unsigned>(date_.day)}};
  const year_month_day today{sys_days{start} + days{days_on}};
  return CalendarDate{static_cast<int>(today.year()), static_cast<int>(unsigned{today.month()}),
                      static_cast<int>(unsigned{today.day()})};
}

void SimClock::Advance(double seconds) {
  if (seconds > 0) now_ += seconds;
}

void SimClock::Set(double seconds_since_first_midnight) {
  if (seconds_since_first_midnight > now_) now_ = seconds_since_first_midnight;
}

}  // namespace platform::sim
