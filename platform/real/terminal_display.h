// The local screen shown on a terminal: the 80x25 grid drawn on the alternate screen in UTF-8
// (CP437 translated) with the PC's colours as SGR sequences, only the cells that changed since
// the last Show redrawn, then the cursor placed as the console has it. A terminal smaller than
// 80x25 still gets every cell; it just shows less of them, and the first Show says so once in
// one line on the terminal's main screen, before it goes to the alternate screen.
#pragma once

#include <string>

#include "platform/console.h"

namespace platform::real {

// The bytes that turn a terminal showing `before` into one showing `after`; with no `before`,
// the whole screen is drawn. Pure, so a test can feed the result to a terminal emulator.
std::string RenderDiff(const Screen* before, const Screen& after);

// The SGR sequence of a PC attribute (foreground bits 0-3, background bits 4-6, blink bit 7).
std::string AttributeSgr(std::uint8_t attr);

// The line that tells the sysop a terminal of `rows` x `cols` cannot show the whole local
// screen; empty when it can (or when its size is unknown, 0).
std::string SmallTerminalNotice(int rows, int cols);

class TerminalDisplay : public Display {
 public:
  // `fd` stays the owner's: the display never closes it.
  explicit TerminalDisplay(int fd);
  ~TerminalDisplay() override;

  void Show(const Screen& screen) override;
  void Bell() override;
  // Back to the main screen with attributes reset and the cursor shown; harmless twice.
  void Restore();
  // The next Show draws everything again (after a shell had the terminal).
  void Invalidate() { have_shown_ = false; }
  int fd() const { return fd_; }

  // A frame the terminal does not take within this time is abandoned and redrawn whole.
  static constexpr double kStallSeconds = 5.0;

 private:
  void Emit(const std::string& bytes);

  int fd_;
  bool entered_ = false;  // the alternate screen is shown
  bool have_shown_ = false;
  bool gone_ = false;  // the terminal went away: nothing more is written
  bool size_checked_ = false;
  Screen shown_{};
};

}  // namespace platform::real
