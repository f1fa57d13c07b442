// The sysop's keyboard: the key sequences of the console terminal read without blocking from
// its descriptor and decoded into PC key codes. Open() puts the terminal in raw mode (keys
// byte by byte, no echo, Ctrl-C a key rather than a signal); Close() puts it back. When the
// terminal goes away the keyboard goes quiet instead of waking the waiter for ever.
#pragma once

#include <optional>

#include "platform/keyboard.h"
#include "platform/real/key_decoder.h"

namespace platform::real {

class TerminalKeyboard : public Keyboard {
 public:
  // -1: no keyboard (a remote call with no console terminal): no keys, nothing to poll.
  explicit TerminalKeyboard(int fd);
  ~TerminalKeyboard() override;

  void Open();
  void Close();
  bool IsOpen() const { return open_; }
  std::optional<PcKey> ReadKey() override;

  // For the waiter: the descriptor to poll (-1 when there is none or it has gone away), the
  // moment a held ESC or sequence must be settled (CLOCK_MONOTONIC seconds, kNever when none),
  // and reading what has arrived so the waiter can tell whether a key is ready.
  int fd() const { return gone_ ? -1 : fd_; }
  double Deadline() const { return decoder_.Deadline(); }
  void Pump();
  bool KeyReady() const { return decoder_.Ready(); }

 private:
  int fd_;
  bool open_ = false;
  bool raw_ = false;
  bool gone_ = false;
  KeyDecoder decoder_;
};

}  // namespace platform::real
