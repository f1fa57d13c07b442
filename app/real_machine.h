// The real platform of one call: the caller's line on the descriptors the BBS handed over, the
// clock, and the local screen and keyboard on a terminal. Until the drop file has said what
// kind of call this is, the local screen is the terminal on stdin/stdout, drawn on its main
// screen (so a sysop who starts the door by hand sees why it would not start, and a BBS
// caller's terminal is left with nothing switched on); a remote call then moves it to the
// terminal the sysop named in BRAWLTON_CONSOLE, or keeps it in memory only, whatever the line:
// a BBS may give the door the caller's own terminal as stdin/stdout beside a socket. The
// caller's line is chosen at the same moment, by the rule of app/line_rule.h.
#pragma once

#include <memory>

#include "app/line_rule.h"
#include "platform/platform.h"
#include "platform/real/poll_waiter.h"
#include "platform/real/real_clock.h"
#include "platform/real/real_dos.h"
#include "platform/real/stream_line.h"
#include "platform/real/terminal_display.h"
#include "platform/real/terminal_keyboard.h"

namespace app {

class RealMachine {
 public:
  RealMachine();
  ~RealMachine();
  platform::Platform io();
  // Called once the drop file is read: gives the local screen and keys to the right terminal
  // and, for a remote call, takes the caller's line `line`. Throws door::RuntimeFault when that
  // line cannot be had (a descriptor that is not open, a device that will not open).
  void UseCallKind(bool local_call, const LineChoice& line = {});
  // The local screen is shown on a terminal (the one a local call was started in, or the
  // sysop's BRAWLTON_CONSOLE) and `fd` is not the caller's line: a sysop may read what `fd` gets.
  bool SysopReads(int fd) const;

 private:
  // `sysops`: the terminal is known to be the sysop's (the local screen may use the alternate
  // screen there).
  void AttachConsoleTerminal(int fd, bool sysops);
  void DetachConsoleTerminal();
  void Rewire();
  void TakeLine(const LineChoice& line);
  // `fd` reaches the caller's line of this remote call.
  bool IsCallersLine(int fd) const;

  platform::real::RealClock clock_;
  std::unique_ptr<platform::real::StreamLine> line_;
  int device_fd_ = -1;  // a serial device the door opened itself
  platform::Console console_;
  std::unique_ptr<platform::real::TerminalDisplay> display_;
  std::unique_ptr<platform::real::TerminalKeyboard> keyboard_;
  std::unique_ptr<platform::real::RealDos> dos_;
  std::unique_ptr<platform::real::PollWaiter> waiter_;
  platform::real::StreamLine* watched_line_ = nullptr;
  int named_console_fd_ = -1;
  int caller_fd_ = -1;  // the caller's line of a remote call
};

}  // namespace app
