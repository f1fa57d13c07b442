// The simulated platform for tests: a virtual clock that jumps straight to the next event, a
// scripted caller's line, the sysop's keys at given times, a headless console and a DOS whose
// version a test can set. A whole call runs in microseconds and the same way every time.
//
// Times given to Inject, HangUpAt and Press are clock times (SimClock::now(), seconds since the
// first midnight of the simulated date); a negative time means "now".
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace platform::sim {

// Virtual time: seconds since the midnight that starts the simulated date.
class SimClock : public Clock {
 public:
  SimClock(CalendarDate date = {1993, 12, 24}, TimeOfDay start = {10, 0, 0, 0});
  // Time of day, wrapping at midnight; Today() moves on to the next date at the same moment.
  TimeOfDay Now() const override;
  CalendarDate Today() const override;
  double now() const { return now_; }  // seconds since the first midnight
  // Moves time forward; time never goes back (negative amounts are ignored).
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
  // As Close(): a closed simulated line already keeps what arrives.
  void CloseForRefresh() override { Close(); }
  bool IsOpen() const override { return open_; }
  // Drops the caller's bytes that have already arrived; later ones still come.
  void Purge() override;
  // A closed line delivers nothing; bytes that arrive meanwhile wait for it to be reopened.
  bool ByteWaiting() override;
  std::uint8_t ReadByte() override;
  // Recorded whether the line is open or not (see sends_while_closed), dropped once the
  // carrier is lost.
  void Send(std::string_view bytes) override;
  bool CarrierLost() override;

  // The caller types `bytes`, arriving at clock time `at`. Bytes of equal time keep their order.
  void Inject(std::string_view bytes, double at = -1);
  // The caller hangs up at clock time `at`.
  void HangUpAt(double at = -1);
  // Everything the door sent so far, and taking what is new since the last TakeSent().
  const std::string& sent() const { return sent_; }
  std::string TakeSent();
  int open_count() const { return open_count_; }
  int close_count() const { return close_count_; }
  // Send() calls made while the line was not open (a local call must make none).
  int sends_while_closed() const { return sends_while_closed_; }
  // Caller's bytes still waiting or still to come.
  std::size_t pending_bytes() const { return incoming_.size(); }
  // Earliest clock time after now at which something scheduled happens (a byte arrives or the
  // caller hangs up); nullopt when nothing is scheduled.
  std::optional<double> NextEventTime() const;
  // When the caller hangs up (or hung up); nullopt when no hang-up is scheduled.
  std::optional<double> HangUpTime() const {
    return hangup_at_ < 0 ? std::nullopt : std::optional<double>(hangup_at_);
  }

 private:
  struct Arrival {
    double at;
    std::uint8_t byte;
  };
  bool Due() const { return !incoming_.empty() && incoming_.front().at <= clock_.now(); }
  SimClock& clock_;
  std::deque<Arrival> incoming_;  // sorted by arrival time
  std::string sent_;
  std::size_t taken_ = 0;  // how much of sent_ TakeSent() has handed out
  double hangup_at_ = -1;
  bool open_ = false;
  int open_count_ = 0;
  int close_count_ = 0;
  int sends_while_closed_ = 0;
};

// An extended key (code 0 and a scan code), e.g. ExtendedKey(scan::kF8).
inline PcKey ExtendedKey(std::uint8_t scan_code, std::uint8_t shift = 0) {
  return PcKey{0, scan_code, shift};
}

class SimKeyboard : public Keyboard {
 public:
  explicit SimKeyboard(SimClock& clock) : clock_(clock) {}
  std::optional<PcKey> ReadKey() override;
  bool KeyWaiting() const { return !keys_.empty() && keys_.front().at <= clock_.now(); }
  void Press(PcKey key, double at = -1);
  // Each character of `text` as a key, all at time `at` (CR for ENTER, 8 for backspace).
  void Type(std::string_view text, double at = -1);
  std::size_t pending_keys() const { return keys_.size(); }
  std::optional<double> NextEventTime() const;

 private:
  struct Timed {
    double at;
    PcKey key;
  };
  SimClock& clock_;
  std::deque<Timed> keys_;  // sorted by time
};

class SimDos : public Dos {
 public:
  int MajorVersion() const override { return major_version; }
  void Bell() override { ++bells; }
  bool HasShell() const override { return shell_named; }
  void RunShell() override;
  int major_version = 7;
  bool shell_named = false;  // as BRAWLTON_SHELL set
  int bells = 0;
  int shells = 0;
  // What the sysop does in the shell; a test may let time pass here.
  std::function<void()> on_shell;
};

// Thrown by the waiter when a call runs away: the clock passed the time limit, or the door
// kept waiting without time ever moving on. A test sees it as a failure instead of hanging.
struct SimTimeout {
  double at;
  std::string why;
};

// The scripted caller and sysop: called whenever the door waits with nothing due, so a
// script can look at what the caller's screen shows and type the answer. It returns true when
// it scheduled something (bytes, keys, a hang-up) and false when it has nothing to do now.
using IdleHook = std::function<bool()>;

class SimWaiter : public Waiter {
 public:
  SimWaiter(SimClock& clock, SimLine& line, SimKeyboard& keyboard)
      : clock_(clock), line_(line), keyboard_(keyboard) {}
  // Returns at once when a caller's byte (open line), a key or the hang-up is due. Otherwise
  // asks the idle hook (and looks again if it scheduled something), then moves the clock to
  // the earliest of now + seconds and the next scheduled byte, key or hang-up.
  void WaitForInput(double seconds) override;
  // Moves the clock on by `seconds`, stopping early at a scheduled hang-up; returns at once
  // when the carrier is already lost. The idle hook runs first (the caller may type ahead,
  // and answers the ANSI query during the door's pause).
  void Sleep(double seconds) override;
  void SetIdleHook(IdleHook hook) { idle_ = std::move(hook); }
  // Every call a new number: a test schedules keys and bytes without a wait between, and the
  // kit must look at them at its next check point.
  std::uint64_t Epoch() override { return ++epochs_; }
  // A call that runs past this clock time is a runaway test: the waiter throws SimTimeout.
  void SetTimeLimit(double clock_time) { time_limit_ = clock_time; }
  double time_limit() const { return time_limit_; }
  int waits() const { return waits_; }
  int sleeps() const { return sleeps_; }

 private:
  bool InputDue();
  void RunIdleHook();
  void AdvanceTo(double clock_time);
  void NoProgress();

  SimClock& clock_;
  SimLine& line_;
  SimKeyboard& keyboard_;
  IdleHook idle_;
  double time_limit_ = 7 * 86400.0;
  int waits_ = 0;
  int sleeps_ = 0;
  int stalled_ = 0;  // waits in a row that returned without time moving on
  std::uint64_t epochs_ = 0;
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
