// Waiting. The door never spins: it blocks until the caller sends a byte, the sysop presses a
// key, a signal arrives or the deadline passes. The simulated waiter jumps its clock instead.
#pragma once

#include <cstdint>

namespace platform {

class Waiter {
 public:
  virtual ~Waiter() = default;
  // Returns when input may be waiting on the line or the keyboard, when the line is lost, or
  // after at most `seconds` (0 only looks).
  virtual void WaitForInput(double seconds) = 0;
  // Sleeps for `seconds` without looking at input; returns early only when the line is lost.
  virtual void Sleep(double seconds) = 0;
  // A number that stays the same for as long as nothing new can have happened: no wait has
  // returned, no batch of the caller's bytes was read, no hang-up came, the time of day has not
  // moved. The kit's check points skip their look around while it stays.
  virtual std::uint64_t Epoch() = 0;
};

}  // namespace platform
