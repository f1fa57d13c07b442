// Rendering the grid as terminal bytes, and writing them to the console's terminal.
#include "platform/real/terminal_display.h"

#include <sys/ioctl.h>

#include <optional>

#include "platform/real/fd_io.h"
#include "platform/real/terminal_mode.h"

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

}  // namespace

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

std::string RenderDiff(const Screen* before, const Screen& after) {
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
    out += cell.ch == 0 ? std::string_view(" ") : Cp437ToUtf8(cell.ch);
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

TerminalDisplay::TerminalDisplay(int fd) : fd_(fd), gone_(fd < 0) {}

TerminalDisplay::~TerminalDisplay() { Restore(); }

void TerminalDisplay::Emit(const std::string& bytes) {
  if (gone_ || bytes.empty()) return;
  IoResult result = WriteAll(fd_, bytes, kStallSeconds, false);
  if (result == IoResult::kClosed) gone_ = true;
  // Part of a frame may be missing: the next one is drawn whole.
  if (result != IoResult::kOk) have_shown_ = false;
}

void TerminalDisplay::Show(const Screen& screen) {
  if (gone_) return;
  std::string bytes;
  if (!size_checked_) {
    size_checked_ = true;
    struct winsize size {};
    if (ioctl(fd_, TIOCGWINSZ, &size) == 0) bytes = SmallTerminalNotice(size.ws_row, size.ws_col);
  }
  if (!entered_) {
    bytes += kEnterAlternateScreen;
    entered_ = true;
    NoteAlternateScreen(fd_, true);
  }
  bytes += RenderDiff(have_shown_ ? &shown_ : nullptr, screen);
  shown_ = screen;
  have_shown_ = true;
  Emit(bytes);
}

void TerminalDisplay::Bell() { Emit("\a"); }

void TerminalDisplay::Restore() {
  if (!entered_) return;
  entered_ = false;
  have_shown_ = false;
  NoteAlternateScreen(fd_, false);
  Emit(kLeaveAlternateScreen);
}

}  // namespace platform::real
