// The simulated waiter: where the door would block, the clock jumps straight to the next thing
// that can happen (a caller's byte, a key, the hang-up or the deadline). A scripted caller gets
// its turn whenever the door waits. A call that runs past its time limit or waits forever
// without time moving on throws SimTimeout, so a runaway test fails instead of hanging.
#include <algorithm>

#include "platform/sim/sim.h"

namespace platform::sim {
namespace {

// Waits in a row that may return without the clock moving before the door counts as stuck.
constexpr int kStallLimit = 100000;
// Turns of the idle hook within one wait before it counts as stuck.
constexpr int kHookLimit = 10000;

}  // namespace

void SimDos::RunShell() {
  ++shells;
  if (on_shell) on_shell();
}

bool SimWaiter::InputDue() {
  return line_.ByteWaiting() || keyboard_.KeyWaiting() || line_.CarrierLost();
}

void SimWaiter::RunIdleHook() {
  if (!idle_) return;
  for (int turns = 0; idle_(); ++turns) {
    if (turns >= kHookLimit) {
      throw SimTimeout{clock_.now(), "the idle hook keeps scheduling without end"};
    }
    if (InputDue()) return;
  }
}

void SimWaiter::NoProgress() {
  if (++stalled_ > kStallLimit) {
    throw SimTimeout{clock_.now(), "the door keeps waiting while time does not move on"};
  }
}

void SimWaiter::AdvanceTo(double clock_time) {
  if (clock_time > time_limit_) {
    clock_.Set(time_limit_);
    throw SimTimeout{clock_time, "the call ran past the test's time limit"};
  }
  if (clock_time > clock_.now()) {
    clock_.Set(clock_time);
    stalled_ = 0;
  } else {
    NoProgress();
  }
}

void SimWaiter::WaitForInput(double seconds) {
  ++waits_;
  if (!InputDue()) RunIdleHook();
  if (InputDue() || seconds <= 0) {
    NoProgress();
    return;
  }
  double until = clock_.now() + seconds;
  if (auto next = line_.NextEventTime()) until = std::min(until, *next);
  if (auto next = keyboard_.NextEventTime()) until = std::min(until, *next);
  AdvanceTo(until);
}

void SimWaiter::Sleep(double seconds) {
  ++sleeps_;
  RunIdleHook();
  if (line_.CarrierLost() || seconds <= 0) {
    NoProgress();
    return;
  }
  double until = clock_.now() + seconds;
  // Only the hang-up cuts a sleep short; bytes and keys wait for the door to look.
  if (auto hangup = line_.HangUpTime()) until = std::min(until, *hangup);
  AdvanceTo(until);
}

}  // namespace platform::sim
