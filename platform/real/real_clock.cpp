// The system's clock read through clock_gettime and localtime_r.
#include "platform/real/real_clock.h"

#include <time.h>

namespace platform::real {
namespace {

struct tm LocalNow(long* nanoseconds) {
  struct timespec now {};
  clock_gettime(CLOCK_REALTIME, &now);
  struct tm local {};
  localtime_r(&now.tv_sec, &local);
  if (nanoseconds != nullptr) *nanoseconds = now.tv_nsec;
  return local;
}

}  // namespace

TimeOfDay RealClock::Now() const {
  long nanoseconds = 0;
  struct tm local = LocalNow(&nanoseconds);
  // A leap second (tm_sec 60) is held at 59 so the time of day stays in range.
  int seconds = local.tm_sec > 59 ? 59 : local.tm_sec;
  return TimeOfDay{local.tm_hour, local.tm_min, seconds,
                   static_cast<int>(nanoseconds / 10'000'000)};
}

CalendarDate RealClock::Today() const {
  struct tm local = LocalNow(nullptr);
  return CalendarDate{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

double MonotonicSeconds() {
  struct timespec now {};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

}  // namespace platform::real
