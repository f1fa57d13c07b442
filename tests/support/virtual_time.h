// The server's event loop in virtual time: a clock the test moves by hand, and RunFor(), which
// lets the loop handle what is ready and then moves the clock from one timer to the next, so
// a minute's time-out passes in microseconds. Descriptors are still real: what is ready is
// handled at each step without waiting.
#pragma once

#include "server/clock.h"
#include "server/event_loop.h"

namespace support {

class VirtualClock : public server::Clock {
 public:
  double Now() const override { return now_; }
  void Set(double now) { now_ = now; }

 private:
  double now_ = 1000;
};

// Runs `loop` through `seconds` of virtual time, timer by timer.
inline void RunFor(server::EventLoop& loop, VirtualClock& clock, double seconds) {
  const double end = clock.Now() + seconds;
  for (;;) {
    loop.RunOnce(0);
    const auto next = loop.NextTimer();
    if (!next || *next > end) break;
    if (*next > clock.Now()) clock.Set(*next);
  }
  clock.Set(end);
  loop.RunOnce(0);
}

}  // namespace support
