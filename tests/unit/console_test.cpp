// The local text screen: teletype output in the text window (scrolling, the pending wrap at
// column 80, the cursor-left byte), colours, direct cell writes, the ANSI.SYS-style
// interpreter for output through DOS, and handing the screen to a display only when it changed.
#include "platform/console.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace platform {
namespace {

class FakeDisplay : public Display {
 public:
  void Show(const Screen& screen) override {
    ++shows;
    last = screen;
  }
  void Bell() override { ++bells; }
  int shows = 0;
  int bells = 0;
  Screen last;
};

std::string Trimmed(const Console& console, int row) {
  std::string text = console.RowText(row);
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

// Where the first `ch` stands on the screen, as {row, col}; {0, 0} when it is nowhere.
std::pair<int, int> Find(const Console& console, char ch) {
  for (int row = 1; row <= kScreenRows; ++row) {
    const auto col = console.RowText(row).find(ch);
    if (col != std::string::npos) return {row, static_cast<int>(col) + 1};
  }
  return {0, 0};
}

TEST(Console, ScrollingStaysInsideTheWindow) {
  Console console;
  console.SetColour(0, 7);
  console.Locate(24, 1);
  console.Write("status one");
  console.Locate(25, 70);
  console.Write("status two");
  const Cell status_cell = console.At(24, 1);

  console.SetWindow(1, 23);
  console.SetColour(7, 1);
  console.Locate(1, 1);
  for (int i = 1; i <= 30; ++i) {
    console.Write("line " + std::to_string(i));
    console.NewLine();
  }

  // 30 line ends in a 23-row window: lines 9..30 on rows 1..22, the foot row blank.
  EXPECT_EQ(Trimmed(console, 1), "line 9");
  EXPECT_EQ(Trimmed(console, 22), "line 30");
  EXPECT_EQ(Trimmed(console, 23), "");
  EXPECT_EQ(console.At(23, 40), (Cell{' ', 0x17}));  // scrolled-in row in the current colour
  EXPECT_EQ(console.cursor_row(), 23);
  EXPECT_EQ(console.cursor_col(), 1);
  EXPECT_EQ(Trimmed(console, 24), "status one");
  EXPECT_EQ(Trimmed(console, 25), std::string(69, ' ') + "status two");
  EXPECT_EQ(console.At(24, 1), status_cell);

  // A window of rows 5-7 scrolls only those rows.
  console.SetWindow(5, 7);
  console.Locate(7, 1);
  console.Write("\nX");
  EXPECT_EQ(Trimmed(console, 4), "line 12");
  EXPECT_EQ(Trimmed(console, 5), "line 14");
  EXPECT_EQ(Trimmed(console, 7), "X");
  EXPECT_EQ(Trimmed(console, 8), "line 16");
}

TEST(Console, GlyphInColumn80LeavesAPendingWrap) {
  const std::string full(80, 'x');
  struct Case {
    const char* name;
    std::string text;  // written at row 1 (or at the window foot), then "y"
    bool at_foot;
    std::pair<int, int> y_at;
  };
  const std::vector<Case> cases = {
      {"glyph wraps", full, false, {2, 1}},
      {"CR LF after full row", full + "\r\n", false, {2, 1}},
      {"LF after full row", full + "\n", false, {2, 1}},
      {"CR after full row", full + "\r", false, {1, 1}},
      {"79 glyphs do not wrap", std::string(79, 'x'), false, {1, 80}},
      {"wrap at window foot scrolls", full, true, {23, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Console console;
    console.SetWindow(1, 23);
    console.Locate(c.at_foot ? 23 : 1, 1);
    console.Write(c.text);
    if (c.text == full) {
      EXPECT_EQ(console.cursor_col(), 80);  // the cursor waits on the last column
    }
    console.Write("y");
    EXPECT_EQ(Find(console, 'y'), c.y_at);
    if (c.at_foot) {
      EXPECT_EQ(Trimmed(console, 22), full);
      EXPECT_EQ(Trimmed(console, 24), "");
    }
  }

  // NewLine after a full row makes one line end, not two.
  Console console;
  console.Write(full);
  console.NewLine();
  console.Write("y");
  EXPECT_EQ(Find(console, 'y'), (std::pair{2, 1}));
}

TEST(Console, ControlBytes) {
  FakeDisplay display;
  Console console;
  console.SetDisplay(&display);

  // The kit erases a typed character with 29, blank, 29.
  console.Write("ab\x1d \x1d");
  EXPECT_EQ(Trimmed(console, 1), "a");
  EXPECT_EQ(console.cursor_col(), 2);
  console.Write("\x1d\x1d\x1d");
  EXPECT_EQ(console.cursor_col(), 1);  // never past column 1

  // The same at column 80 stays on that row.
  console.Locate(3, 79);
  console.Write("pq\x1d \x1d");
  EXPECT_EQ(Trimmed(console, 3), std::string(78, ' ') + "p");
  EXPECT_EQ(console.cursor_row(), 3);
  EXPECT_EQ(console.cursor_col(), 80);
  console.Write("r");
  EXPECT_EQ(console.At(3, 80).ch, 'r');

  // Bell and NUL leave no glyph; other control bytes are CP437 glyphs.
  console.Locate(5, 1);
  console.Write(std::string("\a\0\x01\x1b\x08", 5));
  EXPECT_EQ(display.bells, 1);
  EXPECT_EQ(console.RowText(5).substr(0, 4), "\x01\x1b\x08 ");
  EXPECT_EQ(console.cursor_col(), 4);
}

TEST(Console, ColoursAndClearWindow) {
  struct Case {
    int fg, bg;
    std::uint8_t attr;
  };
  for (const Case& c : std::vector<Case>{{7, 0, 0x07},
                                         {15, 7, 0x7F},
                                         {0, 7, 0x70},
                                         {28, 0, 0x8C},  // 12 blinking
                                         {17, 2, 0xA1},
                                         {31, 7, 0xFF}}) {
    Console console;
    console.SetColour(c.fg, c.bg);
    EXPECT_EQ(console.attribute(), c.attr) << c.fg << " on " << c.bg;
    console.Write("Z");
    EXPECT_EQ(console.At(1, 1), (Cell{'Z', c.attr}));
  }

  Console console;
  for (int row = 1; row <= kScreenRows; ++row) {
    console.Locate(row, 1);
    console.Write("old");
  }
  console.SetWindow(5, 10);
  console.SetColour(14, 1);
  console.Locate(8, 40);
  console.ClearWindow();
  EXPECT_EQ(console.cursor_row(), 5);
  EXPECT_EQ(console.cursor_col(), 1);
  for (int row = 1; row <= kScreenRows; ++row) {
    const bool inside = row >= 5 && row <= 10;
    EXPECT_EQ(Trimmed(console, row), inside ? "" : "old") << "row " << row;
    if (inside) {
      EXPECT_EQ(console.At(row, 80), (Cell{' ', 0x1E}));
    }
  }
}

TEST(Console, PutCellIsADirectWrite) {
  Console console;
  console.SetWindow(1, 23);
  console.Locate(3, 4);
  console.PutCell(25, 80, 219, 0x4E);
  console.PutCell(1, 1, 'A', 0x07);
  console.PutCell(0, 5, 'B', 0x07);  // off the screen: ignored
  console.PutCell(26, 1, 'B', 0x07);
  console.PutCell(1, 81, 'B', 0x07);
  EXPECT_EQ(console.At(25, 80), (Cell{219, 0x4E}));
  EXPECT_EQ(console.At(1, 1).ch, 'A');
  EXPECT_EQ(Find(console, 'B'), (std::pair{0, 0}));
  EXPECT_EQ(console.cursor_row(), 3);
  EXPECT_EQ(console.cursor_col(), 4);
}

TEST(Console, AnsiCursorMoves) {
  struct Case {
    const char* seq;
    int row, col;  // from row 10, column 10
  };
  const std::vector<Case> cases = {
      {"\x1b[5;20H", 5, 20},
      {"\x1b[5;20f", 5, 20},
      {"\x1b[H", 1, 1},
      {"\x1b[;7H", 1, 7},
      {"\x1b[12H", 12, 1},
      {"\x1b[0;0H", 1, 1},
      {"\x1b[99;200H", 25, 80},
      {"\x1b[3A", 7, 10},
      {"\x1b[A", 9, 10},
      {"\x1b[0A", 9, 10},
      {"\x1b[50A", 1, 10},
      {"\x1b[2B", 12, 10},
      {"\x1b[40B", 25, 10},
      {"\x1b[4C", 10, 14},
      {"\x1b[99C", 10, 80},
      {"\x1b[D", 10, 9},
      {"\x1b[99999999999999999999999D", 10, 1},
      {"\x1b[s\x1b[1;1H\x1b[u", 10, 10},
      {"\x1b[6n", 10, 10},   // the position request is not answered locally
      {"\x1b[=7h", 10, 10},  // modes are ignored
  };
  for (const Case& c : cases) {
    Console console;
    console.Locate(10, 10);
    console.WriteDos(c.seq);
    EXPECT_EQ(console.cursor_row(), c.row) << c.seq + 1;
    EXPECT_EQ(console.cursor_col(), c.col) << c.seq + 1;
    EXPECT_EQ(Trimmed(console, 10), "") << c.seq + 1;  // nothing of the sequence is shown
  }
}

TEST(Console, AnsiColoursFollowThePcOrder) {
  struct Case {
    const char* seq;
    std::uint8_t attr;  // from 7 on 0
  };
  const std::vector<Case> cases = {
      {"\x1b[31m", 0x04},
      {"\x1b[32m", 0x02},
      {"\x1b[33m", 0x06},
      {"\x1b[34m", 0x01},
      {"\x1b[35m", 0x05},
      {"\x1b[36m", 0x03},
      {"\x1b[30;47m", 0x70},
      {"\x1b[41m", 0x47},
      {"\x1b[46m", 0x37},
      {"\x1b[1;31m", 0x0C},
      {"\x1b[1;33;44m", 0x1E},
      {"\x1b[0;32;40m", 0x02},
      {"\x1b[5;37;40m", 0x87},
      {"\x1b[1;5;36;45m", 0xDB},
      {"\x1b[1;31m\x1b[0m", 0x07},
      {"\x1b[1;31m\x1b[m", 0x07},
      {"\x1b[7m", 0x70},
      {"\x1b[7;7m", 0x70},
      {"\x1b[1;34;42m\x1b[7m", 0x1A},
      {"\x1b[8m", 0x07},
      {"\x1b[99;31m", 0x04},
  };
  for (const Case& c : cases) {
    Console console;
    console.WriteDos(c.seq);
    console.WriteDos("Q");
    EXPECT_EQ(console.At(1, 1), (Cell{'Q', c.attr})) << c.seq + 1;
  }
}

TEST(Console, AnsiErasing) {
  Console console;
  for (int row = 1; row <= kScreenRows; ++row) {
    console.Locate(row, 1);
    console.Write(std::string(80, '#'));
  }
  console.Locate(3, 11);
  console.WriteDos("\x1b[K");
  EXPECT_EQ(Trimmed(console, 3), std::string(10, '#'));
  EXPECT_EQ(Trimmed(console, 4), std::string(80, '#'));

  console.WriteDos("\x1b[44m\x1b[2J");
  EXPECT_EQ(console.cursor_row(), 1);
  EXPECT_EQ(console.cursor_col(), 1);
  for (int row = 1; row <= kScreenRows; ++row) {
    EXPECT_EQ(console.RowText(row), std::string(80, ' ')) << "row " << row;
  }
  EXPECT_EQ(console.At(25, 80), (Cell{' ', 0x17}));
}

TEST(Console, AnsiSequencesSplitAcrossWrites) {
  const std::vector<std::string> texts = {
      "\x1b[1;33;44mHello\x1b[0m \x1b[10;5HThere\x1b[2AUp\x1b[K",
      "A\x1b[s\x1b[20;70H\x1b[5;31mBlink\x1b[uB\x1b[2J\x1b[7mC",
      "\xdb\xdb\x1b[36m\xb0\r\n\x1b[80C!\x1b[M music ends at M",
  };
  for (const std::string& text : texts) {
    Console whole;
    whole.WriteDos(text);
    Console bytewise;
    for (char c : text) bytewise.WriteDos(std::string(1, c));
    Console halves;
    for (std::size_t cut = 1; cut < text.size(); cut += 3) {
      halves = Console{};
      halves.WriteDos(text.substr(0, cut));
      halves.WriteDos(text.substr(cut));
      ASSERT_EQ(halves.screen().cells, whole.screen().cells) << "cut at " << cut;
    }
    EXPECT_EQ(bytewise.screen().cells, whole.screen().cells);
    EXPECT_EQ(bytewise.cursor_row(), whole.cursor_row());
    EXPECT_EQ(bytewise.cursor_col(), whole.cursor_col());
    EXPECT_EQ(bytewise.attribute(), whole.attribute());
  }
}

TEST(Console, AnsiMalformedSequencesEndCleanly) {
  struct Case {
    const char* name;
    std::string bytes;
    std::string row1;  // what row 1 shows afterwards
    std::uint8_t attr;
  };
  const std::vector<Case> cases = {
      {"overlong parameters dropped", "\x1b[" + std::string(5000, '1') + "mAB", "AB", 0x07},
      {"overlong semicolons dropped", "\x1b[" + std::string(5000, ';') + "31mAB", "AB", 0x07},
      {"overlong dropped whole, not cut", "\x1b[31;" + std::string(500, '1') + "mAB", "AB", 0x07},
      {"64 parameter bytes still act", "\x1b[" + std::string(62, '0') + "31mAB", "AB", 0x04},
      {"unknown final ends it", "\x1b[5zAB", "AB", 0x07},
      {"music final ends it", "\x1b[MFB", "FB", 0x07},
      {"control byte abandons it", "\x1b[31\rAB", "AB", 0x07},
      {"ESC restarts it", "\x1b[3\x1b[32mAB", "AB", 0x02},
      {"ESC without bracket",
       "\x1b"
       "AB",
       "AB", 0x07},
      {"huge colour number", "\x1b[4294967327mAB", "AB", 0x07},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Console console;
    console.WriteDos(c.bytes);
    EXPECT_EQ(Trimmed(console, 1), c.row1);
    EXPECT_EQ(console.At(1, 1).attr, c.attr);
    // The interpreter is back to plain text: a fresh sequence still works.
    console.WriteDos("\x1b[3;3HZ");
    EXPECT_EQ(console.At(3, 3).ch, 'Z');
  }
}

TEST(Console, FlushShowsOnlyChanges) {
  FakeDisplay display;
  Console console;
  console.Flush();  // headless: nothing to show, nothing breaks
  console.SetDisplay(&display);
  console.Flush();
  EXPECT_EQ(display.shows, 1);  // a new display gets the screen once
  console.Flush();
  EXPECT_EQ(display.shows, 1);

  console.Write("hi");
  console.Flush();
  EXPECT_EQ(display.shows, 2);
  EXPECT_EQ(display.last.cells[0][1].ch, 'i');
  EXPECT_EQ(display.last.cursor_col, 3);

  // Nothing that changes nothing counts: same cursor, same cell, a bell, colour alone.
  console.Locate(1, 3);
  console.PutCell(1, 1, 'h', 0x07);
  console.SetColour(12, 0);
  console.Write("\a");
  console.Flush();
  EXPECT_EQ(display.shows, 2);
  EXPECT_EQ(display.bells, 1);

  struct Change {
    const char* name;
    void (*apply)(Console&);
  };
  const std::vector<Change> changes = {
      {"cursor", [](Console& c) { c.Locate(5, 5); }},
      {"cursor hidden", [](Console& c) { c.ShowCursor(false); }},
      {"cell", [](Console& c) { c.PutCell(9, 9, 'x', 0x07); }},
      {"ansi clear", [](Console& c) { c.WriteDos("\x1b[2J"); }},
  };
  for (const Change& change : changes) {
    const int before = display.shows;
    change.apply(console);
    console.Flush();
    console.Flush();
    EXPECT_EQ(display.shows, before + 1) << change.name;
  }
}

}  // namespace
}  // namespace platform
