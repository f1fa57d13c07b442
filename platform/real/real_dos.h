// What is left of DOS on the real system: a version that is always new enough, the bell on
// the local console, and the sysop's command shell run on the console terminal.
#pragma once

#include "platform/dos.h"

namespace platform::real {

class TerminalDisplay;
class TerminalKeyboard;

class RealDos : public Dos {
 public:
  // Either may be null (a headless console): then there is no bell and no shell to run.
  RealDos(TerminalDisplay* display, TerminalKeyboard* keyboard);

  int MajorVersion() const override { return 7; }
  void Bell() override;
  // The shell is the program named in BRAWLTON_SHELL; without it there is none. It runs as the
  // door's user, so it is the sysop's to switch on.
  bool HasShell() const override;
  // Runs that shell on the console terminal in its normal mode and main screen until the
  // sysop leaves it, then takes the terminal back; the next Show redraws everything. The
  // caller's line stays open meanwhile and the kernel keeps the caller's bytes.
  void RunShell() override;

 private:
  TerminalDisplay* display_;
  TerminalKeyboard* keyboard_;
};

}  // namespace platform::real
