// The terminal keyboard: non-blocking reads fed to the key decoder with the monotonic time.
#include "platform/real/terminal_keyboard.h"

#include <cstdint>

#include "platform/real/fd_io.h"
#include "platform/real/real_clock.h"
#include "platform/real/terminal_mode.h"

namespace platform::real {

TerminalKeyboard::TerminalKeyboard(int fd) : fd_(fd), gone_(fd < 0) {}

TerminalKeyboard::~TerminalKeyboard() { Close(); }

void TerminalKeyboard::Open() {
  if (open_ || gone_) return;
  open_ = true;
  raw_ = EnterRawMode(fd_, RawMode::kConsole);
}

void TerminalKeyboard::Close() {
  if (!open_) return;
  open_ = false;
  if (raw_) LeaveRawMode(fd_);
  raw_ = false;
}

// The clock is read only when bytes came or the decoder holds some: a keyboard nobody types on
// (or none at all, in a headless call) costs nothing at the kit's check points.
void TerminalKeyboard::Pump() {
  const bool was_ready = decoder_.Ready();
  const bool was_gone = gone_;
  // Only read when every decoded key has been taken, so the decoder's queue never overflows.
  if (!gone_ && !was_ready) {
    std::uint8_t bytes[32];
    std::size_t got = 0;
    if (ReadSome(fd_, bytes, sizeof bytes, &got) == IoResult::kClosed) gone_ = true;
    if (got > 0) {
      const double now = MonotonicSeconds();
      for (std::size_t i = 0; i < got; ++i) decoder_.Feed(bytes[i], now);
    }
  }
  if (decoder_.Deadline() != kNever) decoder_.Settle(MonotonicSeconds());
  // A key decoded here, outside a wait, is news to the kit's check points, which skip their
  // look around while nothing has happened: without a new epoch a sysop key that was already
  // waiting when the wait began would never be handled, and the wait would return for it at
  // once, again and again.
  if ((!was_ready && decoder_.Ready()) || gone_ != was_gone) NoteWakeUp();
}

std::optional<PcKey> TerminalKeyboard::ReadKey() {
  Pump();
  if (!decoder_.Ready() && decoder_.Deadline() == kNever) return std::nullopt;
  return decoder_.Poll(MonotonicSeconds());
}

}  // namespace platform::real
