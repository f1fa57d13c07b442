// The clock: time of day, date and the BIOS tick counter. The kit measures every time limit
// with it; waiting lives in waiter.h so that a simulated clock can jump to the next event.
#pragma once

#include <cstdint>

namespace platform {

struct TimeOfDay {
  int hours = 0;       // 0-23
  int minutes = 0;     // 0-59
  int seconds = 0;     // 0-59
  int hundredths = 0;  // 0-99
};

struct CalendarDate {
  int year = 1980;
  int month = 1;  // 1-12
  int day = 1;    // 1-31
};

// The PC's timer ticks 1193180 / 65536 times a second and counts from midnight.
inline constexpr double kTicksPerSecond = 18.2065;
inline constexpr int kSecondsPerDay = 86400;

class Clock {
 public:
  virtual ~Clock() = default;
  virtual TimeOfDay Now() const = 0;
  virtual CalendarDate Today() const = 0;
};

// Seconds since midnight, to the hundredth.
double SecondsSinceMidnight(const TimeOfDay& t);
// Whole seconds since midnight at the tick's resolution, as the game's generator is seeded.
double TickSeconds(const TimeOfDay& t);
// Ticks since midnight.
std::uint32_t BiosTicks(const TimeOfDay& t);

}  // namespace platform
