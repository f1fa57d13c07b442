// The system's clock read through clock_gettime and localtime_r, once per wake-up.
#include "platform/real/real_clock.h"

#include <time.h>

namespace platform::real {
namespace {

struct Reading {
  bool fresh = false;
  TimeOfDay time;
  CalendarDate date;
};

Reading reading;

const Reading& Read() {
  if (reading.fresh) return reading;
  struct timespec now {};
  clock_gettime(CLOCK_REALTIME, &now);
  struct tm local {};
  localtime_r(&now.tv_sec, &local);
  // A leap second (tm_sec 60) is held at 59 so the time of day stays in range.
  int seconds = local.tm_sec > 59 ? 59 : local.tm_sec;
  reading.time =
      TimeOfDay{local.tm_hour, local.tm_min, seconds, static_cast<int>(now.tv_nsec / 10'000'000)};
  reading.date = CalendarDate{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
  reading.fresh = true;
  return reading;
}

}  // namespace

TimeOfDay RealClock::Now() const { return Read().time; }

CalendarDate RealClock::Today() const { return Read().date; }

double MonotonicSeconds() {
  struct timespec now {};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

void NoteWakeUp() {
  reading.fresh = false;
  ++wake_ups;
}

}  // namespace platform::real
