// The time the server's rules and timers run on, passed in rather than read from a global:
// seconds on a clock that only goes forward. The real server uses the steady clock; the tests
// pass a clock of their own that they move by hand, so time-outs are shown without waiting.
#pragma once

#include <chrono>

namespace server {

class Clock {
 public:
  virtual ~Clock() = default;
  // Seconds since some fixed moment; never goes back.
  virtual double Now() const = 0;
};

class SteadyClock : public Clock {
 public:
  double Now() const override {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
  }
};

}  // namespace server
