// The local text screen: 80x25 cells of (CP437 character, attribute), a text window, a cursor,
// colours with blink, scrolling inside the window, and an ANSI.SYS-style interpreter for text
// written "through DOS". The grid is always kept; a Display back-end shows it (a terminal) or
// nothing (headless). Rows and columns count from 1.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

inline constexpr int kScreenRows = 25;
inline constexpr int kScreenCols = 80;

struct Cell {
  std::uint8_t ch = ' ';
  std::uint8_t attr = 0x07;  // foreground (bit 0-3) + 16 x background (bit 4-6) + 128 blink
  bool operator==(const Cell&) const = default;
};

using Grid = std::array<std::array<Cell, kScreenCols>, kScreenRows>;

struct Screen {
  Grid cells{};
  int cursor_row = 1;
  int cursor_col = 1;
  bool cursor_visible = true;
};

// What shows the grid. Show() gets the whole screen; a back-end redraws what changed.
class Display {
 public:
  virtual ~Display() = default;
  virtual void Show(const Screen& screen) = 0;
  virtual void Bell() = 0;
};

class Console {
 public:
  Console();
  // nullptr: headless.
  void SetDisplay(Display* display);
  Display* display() const { return display_; }

  // The text window: rows top..bottom; writing and scrolling stay inside it.
  void SetWindow(int top, int bottom);
  // Foreground 0-31 (16 and up blink, as on the PC), background 0-7.
  void SetColour(int foreground, int background);
  std::uint8_t attribute() const { return attr_; }
  void Locate(int row, int col);
  void ShowCursor(bool visible);
  // Clears the text window in the current colour and homes the cursor to its top left.
  void ClearWindow();
  // Teletype output at the cursor: CR, LF, 29 (cursor left) and 7 (bell) act, NUL writes
  // nothing; every other byte is a glyph. After a glyph in column 80 the next glyph starts the
  // next row (a CR or LF in between makes no second line); the window scrolls at its foot.
  void Write(std::string_view text);
  void NewLine();
  // Output through DOS: ESC sequences are interpreted as ANSI.SYS would, the rest as Write().
  void WriteDos(std::string_view bytes);
  // A cell written straight into video memory: no cursor, no window, no scrolling.
  void PutCell(int row, int col, std::uint8_t ch, std::uint8_t attr);

  const Screen& screen() const { return screen_; }
  Cell At(int row, int col) const;
  // The characters of one row (80 bytes, CP437).
  std::string RowText(int row) const;
  int cursor_row() const { return screen_.cursor_row; }
  int cursor_col() const { return screen_.cursor_col; }
  int window_top() const { return top_; }
  int window_bottom() const { return bottom_; }

  // Hands the screen to the display; called before every wait so the sysop sees it.
  void Flush();

 private:
  void Teletype(std::uint8_t byte);
  void PutGlyph(std::uint8_t ch);
  void LineFeed();
  void ScrollUp();
  void SetCell(int row, int col, Cell cell);
  void MoveCursor(int row, int col);
  // Blanks columns from..to of one row in the current colour.
  void Blank(int row, int from_col, int to_col);
  void Ring();
  void AnsiByte(std::uint8_t byte);
  void AnsiCommand(char final_byte);
  void AnsiRendition(int code);

  Screen screen_{};
  Display* display_ = nullptr;
  int top_ = 1;
  int bottom_ = kScreenRows;
  std::uint8_t attr_ = 0x07;
  bool pending_wrap_ = false;
  bool dirty_ = true;
  // ANSI interpreter state.
  enum class AnsiState { kText, kEscape, kParams } ansi_state_ = AnsiState::kText;
  std::string ansi_params_;     // never longer than the limit in console.cpp
  bool ansi_overlong_ = false;  // the parameters ran past the limit: drop the sequence
  bool ansi_reverse_ = false;   // reverse video is on (so a second 7 does not swap back)
  int saved_row_ = 1;
  int saved_col_ = 1;
};

}  // namespace platform
