// The poll() loop of the two waits.
#include "platform/real/poll_waiter.h"

#include <errno.h>
#include <poll.h>

#include <algorithm>
#include <cmath>

#include "platform/real/fd_io.h"
#include "platform/real/real_clock.h"
#include "platform/real/signals.h"
#include "platform/real/stream_line.h"
#include "platform/real/terminal_keyboard.h"

namespace platform::real {
namespace {

int TimeoutMs(double seconds) {
  if (seconds <= 0) return 0;
  // Rounded up, so a wait never ends a hair before its deadline and comes straight back.
  return static_cast<int>(std::min(std::ceil(seconds * 1000.0), 86'400'000.0));
}

}  // namespace

PollWaiter::PollWaiter(StreamLine* line, TerminalKeyboard* keyboard)
    : line_(line), keyboard_(keyboard) {}

// An open line that is lost (its CarrierLost() also counts the hang-up signals). A hang-up
// signal with no line open wakes one wait through the self-pipe, then waits block as before,
// so a call that does not watch the line never spins.
bool PollWaiter::LineLost() const {
  return line_ != nullptr && line_->IsOpen() && line_->CarrierLost();
}

// Every wake-up moves the clock on, and what poll() saw of the line is the line's latest look
// at its carrier: a hang-up it reports is carrier loss whatever is still buffered.
void PollWaiter::Woke(const struct pollfd& line_fd) {
  NoteWakeUp();
  if (line_fd.fd >= 0) line_->NoteLook(line_fd.revents);
}

void PollWaiter::WaitForInput(double seconds) {
  if (before_wait_) before_wait_();
  const double end = MonotonicSeconds() + std::max(seconds, 0.0);
  for (;;) {
    if (LineLost()) return;
    // Bytes already read from a descriptor wait in our buffers, where poll() cannot see them.
    if (line_ != nullptr && line_->IsOpen() && line_->Buffered()) return;
    if (keyboard_ != nullptr) {
      keyboard_->Pump();
      if (keyboard_->KeyReady()) return;
    }
    const double now = MonotonicSeconds();
    const double key_deadline = keyboard_ != nullptr ? keyboard_->Deadline() : kNever;
    if (now >= end || now >= key_deadline) return;

    struct pollfd fds[3] = {
        {SignalPipeFd(), POLLIN, 0}, {-1, POLLIN | POLLRDHUP, 0}, {-1, POLLIN, 0}};
    // The line is watched only while open: a local call never opens it.
    if (line_ != nullptr && line_->IsOpen()) fds[1].fd = line_->poll_fd();
    if (keyboard_ != nullptr && keyboard_->fd() != fds[1].fd) fds[2].fd = keyboard_->fd();
    int ready = poll(fds, 3, TimeoutMs(std::min(end, key_deadline) - now));
    Woke(fds[1]);
    if (ready < 0 && errno != EINTR) return;
    if (fds[0].revents != 0) {
      DrainSignalPipe();
      return;
    }
    if ((fds[1].revents | fds[2].revents) != 0) return;
    // Time-out or EINTR: the loop settles the keyboard's deadline or sees the end.
  }
}

void PollWaiter::Sleep(double seconds) {
  if (before_wait_) before_wait_();
  const double end = MonotonicSeconds() + std::max(seconds, 0.0);
  for (;;) {
    if (LineLost()) return;
    const double now = MonotonicSeconds();
    if (now >= end) return;
    // Only POLLRDHUP asked for on the line: its bytes do not wake us, its hang-up does (a
    // socket's peer closing included).
    // The line closed for the port refresh is watched as well.
    struct pollfd fds[2] = {{SignalPipeFd(), POLLIN, 0}, {-1, POLLRDHUP, 0}};
    if (line_ != nullptr && line_->Watched()) fds[1].fd = line_->poll_fd();
    int ready = poll(fds, 2, TimeoutMs(end - now));
    Woke(fds[1]);
    if (ready < 0 && errno != EINTR) return;
    if (fds[0].revents != 0) {
      DrainSignalPipe();
      return;
    }
    if (HungUpEvents(fds[1].revents)) return;
  }
}

}  // namespace platform::real
