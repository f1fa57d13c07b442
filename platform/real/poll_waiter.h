// Waiting on the real system: one poll() over the caller's line, the sysop's keyboard and the
// signal self-pipe, with the deadline as its time-out. The door never spins: between events
// the process sleeps in the kernel. Deadlines run on CLOCK_MONOTONIC.
//
// Once the open line is lost (hang-up signal, peer gone) both waits return at once, so a caller
// of the waits that loops must look at Line::CarrierLost() and stop. A hang-up signal also
// ends the wait it arrives in when no line is open (a local call).
#pragma once

#include <functional>

struct pollfd;

#include "platform/real/real_clock.h"
#include "platform/waiter.h"

namespace platform::real {

class StreamLine;
class TerminalKeyboard;

class PollWaiter : public Waiter {
 public:
  // Either may be null: a local call has no line to watch, a headless remote call no keyboard.
  PollWaiter(StreamLine* line, TerminalKeyboard* keyboard);

  // Run before every wait, e.g. to flush the local screen to its terminal before blocking.
  void SetBeforeWait(std::function<void()> hook) { before_wait_ = std::move(hook); }

  void WaitForInput(double seconds) override;
  void Sleep(double seconds) override;
  // The wake-ups of the process (NoteWakeUp). A hang-up signal wakes the wait it comes in, and
  // one that comes while the door is busy is seen by the input wait's own look at the line.
  std::uint64_t Epoch() override { return WakeUps(); }

 private:
  bool LineLost() const;
  void Woke(const struct pollfd& line_fd);

  StreamLine* line_;
  TerminalKeyboard* keyboard_;
  std::function<void()> before_wait_;
};

}  // namespace platform::real
