// The local text screen's grid: teletype output that stays inside the text window and scrolls
// only that, direct writes into video memory, and the ANSI.SYS-style interpreter for text the
// door writes through DOS. The interpreter is fed bytes from outside (text files), so its state
// is bounded: an overlong parameter string is dropped and numbers saturate.
#include "platform/console.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {
namespace {

constexpr std::uint8_t kBlank = ' ';
constexpr std::uint8_t kBellByte = 7;
constexpr std::uint8_t kCursorLeftByte = 29;
constexpr std::uint8_t kEscByte = 27;
constexpr std::uint8_t kNormalAttr = 0x07;
constexpr std::uint8_t kBrightBit = 0x08;
constexpr std::uint8_t kBlinkBit = 0x80;

// Longest parameter string kept; a longer one is dropped with its command.
constexpr std::size_t kMaxAnsiParamBytes = 64;
constexpr std::size_t kMaxAnsiParams = kMaxAnsiParamBytes + 1;
constexpr int kMaxAnsiNumber = 9999;

// ANSI numbers its colours red first, the PC blue first.
constexpr std::array<std::uint8_t, 8> kAnsiToPc = {0, 4, 2, 6, 1, 5, 3, 7};

bool OnScreen(int row, int col) {
  return row >= 1 && row <= kScreenRows && col >= 1 && col <= kScreenCols;
}

std::uint8_t Attr(int value) { return static_cast<std::uint8_t>(value & 0xFF); }

// The numbers of a parameter string ("1;33;44"); an empty one is 0. False when the string holds
// anything but digits and semicolons (private modes such as "=7").
bool ParseParams(std::string_view text, std::array<int, kMaxAnsiParams>& values,
                 std::size_t& count) {
  values.fill(0);
  count = text.empty() ? 0 : 1;
  for (char c : text) {
    if (c == ';') {
      if (count == values.size()) return false;
      ++count;
    } else if (c >= '0' && c <= '9') {
      int& v = values[count - 1];
      v = std::min(kMaxAnsiNumber, v * 10 + (c - '0'));
    } else {
      return false;
    }
  }
  return true;
}

}  // namespace

Console::Console() { ansi_params_.reserve(kMaxAnsiParamBytes); }

void Console::SetDisplay(Display* display) {
  display_ = display;
  dirty_ = true;  // a new display has seen nothing yet
}

void Console::SetWindow(int top, int bottom) {
  top = std::clamp(top, 1, kScreenRows);
  bottom = std::clamp(bottom, 1, kScreenRows);
  if (top > bottom) return;
  top_ = top;
  bottom_ = bottom;
}

void Console::SetColour(int foreground, int background) {
  int attr = (foreground & 0x0F) | ((background & 0x07) << 4);
  if (foreground & 0x10) attr |= kBlinkBit;
  attr_ = Attr(attr);
  ansi_reverse_ = false;
}

void Console::Locate(int row, int col) {
  pending_wrap_ = false;
  MoveCursor(std::clamp(row, 1, kScreenRows), std::clamp(col, 1, kScreenCols));
}

void Console::ShowCursor(bool visible) {
  if (screen_.cursor_visible == visible) return;
  screen_.cursor_visible = visible;
  dirty_ = true;
}

void Console::ClearWindow() {
  for (int row = top_; row <= bottom_; ++row) Blank(row, 1, kScreenCols);
  Locate(top_, 1);
}

void Console::Write(std::string_view text) {
  for (char c : text) Teletype(static_cast<std::uint8_t>(c));
}

void Console::NewLine() { Write("\r\n"); }

void Console::WriteDos(std::string_view bytes) {
  for (char c : bytes) AnsiByte(static_cast<std::uint8_t>(c));
}

void Console::PutCell(int row, int col, std::uint8_t ch, std::uint8_t attr) {
  if (OnScreen(row, col)) SetCell(row, col, Cell{ch, attr});
}

Cell Console::At(int row, int col) const {
  if (!OnScreen(row, col)) return Cell{};
  return screen_.cells[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(col - 1)];
}

std::string Console::RowText(int row) const {
  std::string text;
  if (row < 1 || row > kScreenRows) return text;
  for (const Cell& cell : screen_.cells[static_cast<std::size_t>(row - 1)]) {
    text += static_cast<char>(cell.ch);
  }
  return text;
}

void Console::Flush() {
  if (display_ == nullptr || !dirty_) return;
  display_->Show(screen_);
  dirty_ = false;
}

void Console::Teletype(std::uint8_t byte) {
  switch (byte) {
    case 0:
      break;
    case '\r':
      Locate(screen_.cursor_row, 1);
      break;
    case '\n':
      // After a glyph in column 80 the line is already full: the wrap is this line end.
      if (pending_wrap_) Locate(screen_.cursor_row, 1);
      LineFeed();
      break;
    case kBellByte:
      Ring();
      break;
    case kCursorLeftByte:
      // Back onto the glyph just written in column 80, else one column left.
      if (pending_wrap_) {
        pending_wrap_ = false;
      } else {
        Locate(screen_.cursor_row, screen_.cursor_col - 1);
      }
      break;
    default:
      PutGlyph(byte);
  }
}

void Console::PutGlyph(std::uint8_t ch) {
  if (pending_wrap_) {
    Locate(screen_.cursor_row, 1);
    LineFeed();
  }
  SetCell(screen_.cursor_row, screen_.cursor_col, Cell{ch, attr_});
  if (screen_.cursor_col == kScreenCols) {
    pending_wrap_ = true;
  } else {
    MoveCursor(screen_.cursor_row, screen_.cursor_col + 1);
  }
}

void Console::LineFeed() {
  // Below the window (a cursor left on the status rows) counts as its foot.
  if (screen_.cursor_row >= bottom_) {
    ScrollUp();
    MoveCursor(bottom_, screen_.cursor_col);
  } else {
    MoveCursor(screen_.cursor_row + 1, screen_.cursor_col);
  }
}

void Console::ScrollUp() {
  for (int row = top_; row < bottom_; ++row) {
    const auto& below = screen_.cells[static_cast<std::size_t>(row)];
    for (int col = 1; col <= kScreenCols; ++col) {
      SetCell(row, col, below[static_cast<std::size_t>(col - 1)]);
    }
  }
  Blank(bottom_, 1, kScreenCols);
}

void Console::SetCell(int row, int col, Cell cell) {
  Cell& target =
      screen_.cells[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(col - 1)];
  if (target == cell) return;
  target = cell;
  dirty_ = true;
}

void Console::MoveCursor(int row, int col) {
  if (screen_.cursor_row == row && screen_.cursor_col == col) return;
  screen_.cursor_row = row;
  screen_.cursor_col = col;
  dirty_ = true;
}

void Console::Blank(int row, int from_col, int to_col) {
  for (int col = from_col; col <= to_col; ++col) SetCell(row, col, Cell{kBlank, attr_});
}

void Console::Ring() {
  if (display_ != nullptr) display_->Bell();
}

void Console::AnsiByte(std::uint8_t byte) {
  switch (ansi_state_) {
    case AnsiState::kText:
      if (byte == kEscByte) {
        ansi_state_ = AnsiState::kEscape;
      } else {
        Teletype(byte);
      }
      return;
    case AnsiState::kEscape:
      if (byte == '[') {
        ansi_state_ = AnsiState::kParams;
        ansi_params_.clear();
        ansi_overlong_ = false;
      } else if (byte != kEscByte) {
        // Not a sequence after all: the ESC is dropped, the byte shown.
        ansi_state_ = AnsiState::kText;
        Teletype(byte);
      }
      return;
    case AnsiState::kParams:
      if (byte >= 0x40 && byte <= 0x7E) {
        ansi_state_ = AnsiState::kText;
        if (!ansi_overlong_) AnsiCommand(static_cast<char>(byte));
      } else if (byte >= 0x20 && byte <= 0x3F) {
        if (ansi_params_.size() < kMaxAnsiParamBytes) {
          ansi_params_ += static_cast<char>(byte);
        } else {
          ansi_overlong_ = true;
        }
      } else {
        // A control or high byte cannot be part of a sequence: abandon it, take the byte anew.
        ansi_state_ = AnsiState::kText;
        AnsiByte(byte);
      }
      return;
  }
}

void Console::AnsiCommand(char final_byte) {
  std::array<int, kMaxAnsiParams> p{};
  std::size_t count = 0;
  if (!ParseParams(ansi_params_, p, count)) return;  // modes (=7h ...) and the like: ignored
  const int row = screen_.cursor_row;
  const int col = screen_.cursor_col;
  const int n = std::max(1, p[0]);  // a count of 0 or none means 1
  switch (final_byte) {
    case 'H':
    case 'f':
      Locate(std::max(1, p[0]), std::max(1, p[1]));
      break;
    case 'A':
      Locate(row - n, col);
      break;
    case 'B':
      Locate(row + n, col);
      break;
    case 'C':
      Locate(row, col + n);
      break;
    case 'D':
      Locate(row, col - n);
      break;
    case 'J':
      if (p[0] == 2) {
        for (int r = 1; r <= kScreenRows; ++r) Blank(r, 1, kScreenCols);
        Locate(1, 1);
      } else if (p[0] == 1) {
        for (int r = 1; r < row; ++r) Blank(r, 1, kScreenCols);
        Blank(row, 1, col);
      } else if (p[0] == 0) {
        Blank(row, col, kScreenCols);
        for (int r = row + 1; r <= kScreenRows; ++r) Blank(r, 1, kScreenCols);
      }
      break;
    case 'K':
      if (p[0] == 0) Blank(row, col, kScreenCols);
      if (p[0] == 1) Blank(row, 1, col);
      if (p[0] == 2) Blank(row, 1, kScreenCols);
      break;
    case 'm':
      if (count == 0) AnsiRendition(0);
      for (std::size_t i = 0; i < count; ++i) AnsiRendition(p[i]);
      break;
    case 's':
      saved_row_ = row;
      saved_col_ = col;
      break;
    case 'u':
      Locate(saved_row_, saved_col_);
      break;
    default:
      // The position report (6n) is for the caller's side; modes, music and unknown finals
      // just end the sequence.
      break;
  }
}

void Console::AnsiRendition(int code) {
  if (code == 0) {
    attr_ = kNormalAttr;
    ansi_reverse_ = false;
  } else if (code == 1) {
    attr_ = Attr(attr_ | kBrightBit);
  } else if (code == 5) {
    attr_ = Attr(attr_ | kBlinkBit);
  } else if (code == 7 && !ansi_reverse_) {
    // Swap the colours; brightness and blink stay with the foreground and the cell.
    const int fg = attr_ & 0x07;
    const int bg = (attr_ >> 4) & 0x07;
    attr_ = Attr((attr_ & (kBrightBit | kBlinkBit)) | bg | (fg << 4));
    ansi_reverse_ = true;
  } else if (code >= 30 && code <= 37) {
    attr_ = Attr((attr_ & ~0x07) | kAnsiToPc[static_cast<std::size_t>(code - 30)]);
  } else if (code >= 40 && code <= 47) {
    attr_ = Attr((attr_ & ~0x70) | (kAnsiToPc[static_cast<std::size_t>(code - 40)] << 4));
  }
  // Concealed (8) and everything else leave the colour alone.
}

}  // namespace platform
