// Rendering the grid as terminal bytes in UTF-8 or CP437, finding which of the two the locale
// speaks, and writing the bytes to the console's terminal.
#include "platform/real/terminal_display.h"

#include <langinfo.h>
#include <locale.h>
#include <sys/ioctl.h>

#include <algorithm>
#include <optional>
#include <string_view>

#include "platform/real/fd_io.h"
#include "platform/real/terminal_mode.h"
#include "text/cp437.h"

namespace platform::real {
namespace {

// The PC's colour order (black, blue, green, cyan, red, magenta, brown, grey) in ANSI's
// (black, red, green, yellow, blue, magenta, cyan, white).
constexpr int kAnsiColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// A gap of unchanged cells this short is rewritten rather than jumped with a cursor move.
constexpr int kMaxBridge = 4;

void AppendCursorMove(std::string& out, int row, int col) {
  out += "\x1b[";
  out += std::to_string(row);
  out += ';';
  out += std::to_string(col);
  out += 'H';
}

// A CP437 glyph as one byte for a terminal that speaks CP437: the glyphs of the control codes
// (faces, arrows, the house) as the nearest ASCII, since the bytes themselves would act.
char Cp437Byte(std::uint8_t ch) {
  if (ch >= 32 && ch != 127) return static_cast<char>(ch);
  switch (ch) {
    case 0:
      return ' ';
    case 0x10:
    case 0x1A:
      return '>';
    case 0x11:
    case 0x1B:
      return '<';
    case 0x18:
    case 0x1E:
    case 0x7F:
      return '^';
    case 0x19:
    case 0x1F:
      return 'v';
    case 0x12:
    case 0x17:
    case 0x1D:
      return '|';
    default:
      return '*';
  }
}

// The line below the last row of `screen` with text on it.
int RowBelowText(const Screen& screen) {
  for (int row = kScreenRows; row >= 1; --row) {
    for (const Cell& cell : screen.cells[row - 1]) {
      if (cell.ch != 0 && cell.ch != ' ') return row + 1;
    }
  }
  return 1;
}

}  // namespace

Charset LocaleCharset() {
  locale_t locale = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(0));
  if (locale == static_cast<locale_t>(0)) return Charset::kCp437;
  std::string codeset;
  for (const char* c = nl_langinfo_l(CODESET, locale); *c != 0; ++c) {
    if (*c != '-') codeset += static_cast<char>(*c >= 'a' && *c <= 'z' ? *c - 'a' + 'A' : *c);
  }
  freelocale(locale);
  return codeset == "UTF8" ? Charset::kUtf8 : Charset::kCp437;
}

std::string AttributeSgr(std::uint8_t attr) {
  int foreground = attr & 0x0F;
  int background = (attr >> 4) & 0x07;
  std::string sgr = "\x1b[0;";
  if ((attr & 0x80) != 0) sgr += "5;";
  // Bright foregrounds (8-15) as the 90s, so no terminal turns them bold instead.
  sgr += std::to_string((foreground >= 8 ? 90 : 30) + kAnsiColour[foreground & 7]);
  sgr += ';';
  sgr += std::to_string(40 + kAnsiColour[background]);
  sgr += 'm';
  return sgr;
}

std::string RenderDiff(const Screen* before, const Screen& after, Charset charset) {
  std::string out;
  if (before == nullptr) out += "\x1b[0m\x1b[2J";
  std::optional<std::uint8_t> attr;  // the terminal's current attribute, unknown at first
  int cursor_row = 0;                // where the terminal's cursor is; 0 when unknown
  int cursor_col = 0;
  bool wrote = false;
  auto put = [&](int row, int col) {
    const Cell& cell = after.cells[row - 1][col - 1];
    if (attr != cell.attr) {
      out += AttributeSgr(cell.attr);
      attr = cell.attr;
    }
    // NUL in video memory shows as a blank.
    if (charset == Charset::kCp437) {
      out += Cp437Byte(cell.ch);
    } else {
      out += cell.ch == 0 ? std::string_view(" ") : text::Cp437ToUtf8(cell.ch);
    }
    wrote = true;
    // After the last column the cursor's place differs between terminals: unknown.
    cursor_row = col < kScreenCols ? row : 0;
    cursor_col = col < kScreenCols ? col + 1 : 0;
  };
  for (int row = 1; row <= kScreenRows; ++row) {
    for (int col = 1; col <= kScreenCols; ++col) {
      if (before != nullptr && before->cells[row - 1][col - 1] == after.cells[row - 1][col - 1]) {
        continue;
      }
      if (cursor_row == row && col > cursor_col && col - cursor_col <= kMaxBridge) {
        // A short run of unchanged cells costs less rewritten than jumped.
        while (cursor_col < col) put(row, cursor_col);
      } else if (cursor_row != row || cursor_col != col) {
        AppendCursorMove(out, row, col);
      }
      put(row, col);
    }
  }
  bool moved = before == nullptr || before->cursor_row != after.cursor_row ||
               before->cursor_col != after.cursor_col;
  if (wrote || moved) AppendCursorMove(out, after.cursor_row, after.cursor_col);
  if (before == nullptr || before->cursor_visible != after.cursor_visible) {
    out += after.cursor_visible ? "\x1b[?25h" : "\x1b[?25l";
  }
  return out;
}

std::string SmallTerminalNotice(int rows, int cols) {
  if (rows <= 0 || cols <= 0 || (rows >= kScreenRows && cols >= kScreenCols)) return "";
  return "This terminal is " + std::to_string(cols) + "x" + std::to_string(rows) +
         ", smaller than 80x25: the local screen is cut off.\r\n";
}

TerminalDisplay::TerminalDisplay(int fd, Charset charset, bool alternate_screen)
    : fd_(fd), charset_(charset), alternate_screen_(alternate_screen), gone_(fd < 0) {}

TerminalDisplay::~TerminalDisplay() { Restore(); }

void TerminalDisplay::Emit(const std::string& bytes) {
  if (gone_ || bytes.empty()) return;
  IoResult result = WriteAll(fd_, bytes, kStallSeconds, false);
  if (result == IoResult::kClosed) gone_ = true;
  // Part of a frame may be missing: the next one is drawn whole.
  if (result != IoResult::kOk) have_shown_ = false;
}

std::string TerminalDisplay::LeaveMainScreen() {
  if (!drawn_on_main_) return "";
  drawn_on_main_ = false;
  // What the door said stays on the screen; the shell or the BBS goes on below it.
  int row = RowBelowText(shown_);
  std::string bytes = "\x1b[0m\x1b[?25h\x1b[" + std::to_string(std::min(row, kScreenRows)) + ";1H";
  if (row > kScreenRows) bytes += "\r\n";
  return bytes;
}

void TerminalDisplay::Show(const Screen& screen) {
  if (gone_) return;
  std::string bytes;
  if (alternate_screen_) {
    bytes = LeaveMainScreen();
    if (!size_checked_) {
      size_checked_ = true;
      struct winsize size {};
      if (ioctl(fd_, TIOCGWINSZ, &size) == 0) {
        bytes += SmallTerminalNotice(size.ws_row, size.ws_col);
      }
    }
    if (!entered_) {
      bytes += kEnterAlternateScreen;
      entered_ = true;
      have_shown_ = false;
      NoteAlternateScreen(fd_, true);
    }
  } else {
    drawn_on_main_ = true;
  }
  bytes += RenderDiff(have_shown_ ? &shown_ : nullptr, screen, charset_);
  shown_ = screen;
  have_shown_ = true;
  Emit(bytes);
}

void TerminalDisplay::Bell() { Emit("\a"); }

void TerminalDisplay::UseAlternateScreen() { alternate_screen_ = true; }

void TerminalDisplay::Restore() {
  Emit(LeaveMainScreen());
  if (!entered_) return;
  entered_ = false;
  have_shown_ = false;
  NoteAlternateScreen(fd_, false);
  Emit(kLeaveAlternateScreen);
}

}  // namespace platform::real
