// The bounded real-time waits of the end-to-end harnesses that read a line into a screen:
// read in slices until the text is there, the time is up or the line has ended.
#pragma once

#include <chrono>
#include <cmath>

namespace support {

enum class ReadOnce { kNothing, kData, kEnded };

using SteadyClock = std::chrono::steady_clock;

inline double SecondsSince(SteadyClock::time_point start) {
  return std::chrono::duration<double>(SteadyClock::now() - start).count();
}

// For poll(): rounded up, so a wait never ends a hair early.
inline int PollMilliseconds(double seconds) {
  return seconds <= 0 ? 0 : static_cast<int>(std::ceil(seconds * 1000.0));
}

// Calls `read(remaining seconds)` until `found()`, the time runs out or the line ends; whether
// it was found at the end. The real time taken goes to `elapsed`.
template <typename Found, typename Read>
bool ReadUntil(Found found, Read read, double timeout_seconds, double& elapsed) {
  const auto start = SteadyClock::now();
  bool seen = false;
  for (;;) {
    if (found()) {
      seen = true;
      break;
    }
    const double remaining = timeout_seconds - SecondsSince(start);
    if (remaining <= 0 || read(remaining) == ReadOnce::kEnded) {
      seen = found();
      break;
    }
  }
  elapsed = SecondsSince(start);
  return seen;
}

// Reads whatever comes within `seconds`, or until the line ends.
template <typename Read>
void ReadFor(Read read, double seconds, double& elapsed) {
  const auto start = SteadyClock::now();
  for (double remaining = seconds; remaining > 0; remaining = seconds - SecondsSince(start)) {
    if (read(remaining) == ReadOnce::kEnded) break;
  }
  elapsed = SecondsSince(start);
}

}  // namespace support
