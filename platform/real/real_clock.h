// The system's clock: local time of day and date for the kit, and a monotonic count of seconds
// for the deadlines of the waits, which must not jump when the wall clock is set.
//
// The time of day is worked out once per wake-up of the process and kept until the next: the
// kit asks for it several times for every byte a caller sends, and the local-time conversion
// is the costly part. Whatever blocks (the waiter's poll(), a wait for a full line) or reads a
// new batch of the caller's bytes calls NoteWakeUp().
#pragma once

#include <cstdint>

#include "platform/clock.h"

namespace platform::real {

class RealClock : public Clock {
 public:
  TimeOfDay Now() const override;
  CalendarDate Today() const override;
};

// Seconds on CLOCK_MONOTONIC.
double MonotonicSeconds();

// Time may have moved on: the next Now() or Today() reads the system clock again. Also called
// when the line is found lost, as something new for the kit to see.
void NoteWakeUp();
// How many times NoteWakeUp() was called (read at every check point of the kit, so inline).
inline std::uint64_t wake_ups = 0;
inline std::uint64_t WakeUps() { return wake_ups; }

}  // namespace platform::real
