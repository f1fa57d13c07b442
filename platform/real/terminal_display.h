// The local screen shown on a terminal: the 80x25 grid drawn in the character set of the
// terminal's locale (UTF-8, CP437 translated, when the locale says UTF-8; otherwise the CP437
// bytes themselves) with the PC's colours as SGR sequences, only the cells that changed since
// the last Show redrawn, then the cursor placed as the console has it.
//
// The grid goes on the alternate screen, with line wrap off, once the display is known to be
// the sysop's. Until then (the door has not yet read whether its terminal is a sysop's or a
// BBS caller's line) it is drawn on the main screen with nothing switched, so that what the door
// said stays there when it ends, and a caller's terminal is left as it was. A terminal smaller
// than 80x25 still gets every cell; it just shows less of them, and the first Show on the
// alternate screen says so once in one line on the main screen.
#pragma once

#include <string>

#include "platform/console.h"

namespace platform::real {

enum class Charset { kUtf8, kCp437 };

// The character set of the terminal the door's locale describes (LC_ALL, LC_CTYPE, LANG):
// UTF-8 only when the locale's codeset is UTF-8; CP437 for the C locale, a locale that is not
// installed, or any other codeset. The program's own locale is left as it is.
Charset LocaleCharset();

// The bytes that turn a terminal showing `before` into one showing `after`; with no `before`,
// the whole screen is drawn. Pure, so a test can feed the result to a terminal emulator. In
// CP437 the glyphs of the control codes go out as ASCII look-alikes, never as control bytes.
std::string RenderDiff(const Screen* before, const Screen& after, Charset charset = Charset::kUtf8);

// The SGR sequence of a PC attribute (foreground bits 0-3, background bits 4-6, blink bit 7).
std::string AttributeSgr(std::uint8_t attr);

// The line that tells the sysop a terminal of `rows` x `cols` cannot show the whole local
// screen; empty when it can (or when its size is unknown, 0).
std::string SmallTerminalNotice(int rows, int cols);

class TerminalDisplay : public Display {
 public:
  // `fd` stays the owner's: the display never closes it. `alternate_screen` false: drawn on
  // the main screen until UseAlternateScreen().
  TerminalDisplay(int fd, Charset charset, bool alternate_screen);
  ~TerminalDisplay() override;

  void Show(const Screen& screen) override;
  void Bell() override;
  // The display is the sysop's: from the next Show on, the alternate screen.
  void UseAlternateScreen();
  // Back to the main screen with attributes reset and the cursor shown (on the main screen:
  // on the line below the last text); harmless twice.
  void Restore();
  // The next Show draws everything again (after a shell had the terminal).
  void Invalidate() { have_shown_ = false; }
  int fd() const { return fd_; }

  // A frame the terminal does not take within this time is abandoned and redrawn whole.
  static constexpr double kStallSeconds = 5.0;

 private:
  void Emit(const std::string& bytes);
  // The bytes that end a drawing on the main screen (none when there is none).
  std::string LeaveMainScreen();

  int fd_;
  Charset charset_;
  bool alternate_screen_;
  bool entered_ = false;        // the alternate screen is shown
  bool drawn_on_main_ = false;  // the grid is on the main screen
  bool have_shown_ = false;
  bool gone_ = false;  // the terminal went away: nothing more is written
  bool size_checked_ = false;
  Screen shown_{};
};

}  // namespace platform::real
