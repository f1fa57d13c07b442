// The system's clock: local time of day and date for the kit, and a monotonic count of seconds
// for the deadlines of the waits, which must not jump when the wall clock is set.
#pragma once

#include "platform/clock.h"

namespace platform::real {

class RealClock : public Clock {
 public:
  TimeOfDay Now() const override;
  CalendarDate Today() const override;
};

// Seconds on CLOCK_MONOTONIC.
double MonotonicSeconds();

}  // namespace platform::real
