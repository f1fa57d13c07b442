// The simulated platform for tests: a virtual clock that jumps straight to the next event, a
// scripted caller's line, the sysop's keys at given times, a headless console and a DOS whose
// version a test can set. A whole call runs in microseconds and the same way every time.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace platform::sim {

// Virtual time: seconds since the midnight that starts the simulated date.
class SimClock : public Clock {
 public:
  SimClock(CalendarDate date = {1993, 12, 24}, TimeOfDay start = {10, 0, 0, 0});
  TimeOfDay Now() const override;
  CalendarDate Today() const override;
  double now() const { return now_; }  // seconds since the first midnight
  void Advance(double seconds);
  void Set(double seconds_since_first_midnight);

 private:
  CalendarDate date_;
  double now_;
};

class SimLine : public Line {
 public:
  explicit SimLine(SimClock& clock) : clock_(clock) {}
  void Open() override;
  void Close() override;
  bool IsOpen() const override { return open_; }
  void Purge() override;
  bool ByteWaiting() override;
  std::uint8_t ReadByte() override;
  void Send(std::string_view bytes) override;
  bool CarrierLost() override;

  // The caller types `bytes`, arriving at clock time `at` (now when negative).
  void Inject(std::string_view bytes, double at = -1);
  // The caller hangs up at clock time `at` (now when negative).
  void HangUpAt(double at = -1);
  // Everything the door sent so far, and taking it (for a test that looks at what is new).
  const std::string& sent() const { return sent_; }
  std::string TakeSent();
  int open_count() const { return open_count_; }
  int close_count() const { return close_count_; }
  // Earliest clock time at which something scheduled becomes due (a byte or the hang-up);
  // negative when nothing is scheduled.
  double NextEventTime() const;

 private:
  struct Arrival {
    double at;
    std::uint8_t byte;
  };
  SimClock& clock_;
  std::deque<Arrival> incoming_;
  std::string sent_;
  std::string unread_sent_;
  double hangup_at_ = -1;
  bool open_ = false;
  int open_count_ = 0;
  int close_count_ = 0;
};

class SimKeyboard : public Keyboard {
 public:
  explicit SimKeyboard(SimClock& clock) : clock_(clock) {}
  std::optional<PcKey> ReadKey() override;
  void Press(PcKey key, double at = -1);
  void Type(std::string_view text, double at = -1);
  double NextEventTime() const;

 private:
  struct Timed {
    double at;
    PcKey key;
  };
  SimClock& clock_;
  std::deque<Timed> keys_;
};

class SimDos : public Dos {
 public:
  int MajorVersion() const override { return major_version; }
  void Bell() override { ++bells; }
  void RunShell() override;
  int major_version = 7;
  int bells = 0;
  int shells = 0;
  // What the sysop does in the shell; a test may let time pass here.
  std::function<void()> on_shell;
};

// The scripted caller and sysop: called whenever the door waits with nothing due, so a
// script can look at what the caller's screen shows and type the answer. It returns false
// when it has nothing to do now (the clock then jumps to the next deadline or event).
using IdleHook = std::function<bool()>;

class SimWaiter : public Waiter {
 public:
  SimWaiter(SimClock& clock, SimLine& line, SimKeyboard& keyboard)
      : clock_(clock), line_(line), keyboard_(keyboard) {}
  void WaitForInput(double seconds) override;
  void Sleep(double seconds) override;
  void SetIdleHook(IdleHook hook) { idle_ = std::move(hook); }
  // A call that runs past this clock time is a runaway test: the waiter throws SimTimeout.
  void SetTimeLimit(double clock_time) { time_limit_ = clock_time; }
  int waits() const { return waits_; }

 private:
  SimClock& clock_;
  SimLine& line_;
  SimKeyboard& keyboard_;
  IdleHook idle_;
  double time_limit_ = 7 * 86400.0;
  int waits_ = 0;
};

struct SimTimeout {
  double at;
};

// The whole simulated machine, wired together.
struct SimPlatform {
  SimPlatform(CalendarDate date = {1993, 12, 24}, TimeOfDay start = {10, 0, 0, 0})
      : clock(date, start), line(clock), keyboard(clock), waiter(clock, line, keyboard) {}
  SimClock clock;
  SimLine line;
  Console console;
  SimKeyboard keyboard;
  SimDos dos;
  SimWaiter waiter;
  Platform io() { return Platform{&clock, &line, &console, &keyboard, &dos, &waiter}; }
};

}  // namespace platform::sim
