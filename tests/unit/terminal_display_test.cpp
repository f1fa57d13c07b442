// The terminal display's renderer: its bytes, fed to a terminal emulator (libvterm, UTF-8),
// must leave exactly the console's grid on the screen (glyph, colours, blink) with the cursor
// where the console has it; and a frame redraws only what changed. For a terminal of a CP437
// locale the glyphs go as their own bytes, and never as control codes. The locale's character
// set is UTF-8 only where the locale says so.
#include "platform/real/terminal_display.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <vterm.h>

#include <random>
#include <string>

#include "platform/console.h"
#include "support/caller_screen.h"
#include "text/cp437.h"
#include "text/utf8.h"

namespace platform::real {
namespace {

char32_t DecodeUtf8(std::string_view utf8) {
  return utf8.empty() ? 0 : text::DecodeUtf8At(utf8, 0).code_point;
}

// A terminal of 25 rows and 80 columns that takes UTF-8.
class Emulator {
 public:
  Emulator() : vt_(vterm_new(kScreenRows, kScreenCols)) {
    vterm_set_utf8(vt_, 1);
    screen_ = vterm_obtain_screen(vt_);
    callbacks_.settermprop = [](VTermProp prop, VTermValue* value, void* user) {
      if (prop == VTERM_PROP_CURSORVISIBLE) {
        static_cast<Emulator*>(user)->cursor_visible_ = value->boolean != 0;
      }
      return 1;
    };
    vterm_screen_set_callbacks(screen_, &callbacks_, this);
    vterm_screen_reset(screen_, 1);
  }
  ~Emulator() { vterm_free(vt_); }

  void Feed(const std::string& bytes) { vterm_input_write(vt_, bytes.data(), bytes.size()); }

  // Compares every cell and the cursor with `expected`; the first difference, or "".
  std::string Difference(const Screen& expected) {
    for (int row = 1; row <= kScreenRows; ++row) {
      for (int col = 1; col <= kScreenCols; ++col) {
        auto where = [&] { return "row " + std::to_string(row) + " col " + std::to_string(col); };
        const Cell& want = expected.cells[row - 1][col - 1];
        VTermScreenCell cell{};
        vterm_screen_get_cell(screen_, VTermPos{row - 1, col - 1}, &cell);
        if (cell.width != 1) return where() + ": glyph not one cell wide";
        char32_t glyph = DecodeUtf8(text::Cp437ToUtf8(want.ch));
        if (cell.chars[0] != glyph) return where() + ": glyph " + std::to_string(cell.chars[0]);
        int fg = want.attr & 0x0F;
        int bg = (want.attr >> 4) & 0x07;
        if (!SamePcColour(cell.fg, fg)) return where() + ": foreground, want " + std::to_string(fg);
        if (!SamePcColour(cell.bg, bg)) return where() + ": background, want " + std::to_string(bg);
        if ((cell.attrs.blink != 0) != ((want.attr & 0x80) != 0)) return where() + ": blink";
      }
    }
    VTermPos cursor{};
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &cursor);
    if (cursor.row + 1 != expected.cursor_row || cursor.col + 1 != expected.cursor_col) {
      return "cursor at " + std::to_string(cursor.row + 1) + "," + std::to_string(cursor.col + 1);
    }
    if (cursor_visible_ != expected.cursor_visible) return "cursor visibility";
    return "";
  }

 private:
  // The PC colour number is its own RGB: bit 0 blue, bit 1 green, bit 2 red, bit 3 bright.
  bool SamePcColour(VTermColor colour, int pc) {
    if (!VTERM_COLOR_IS_INDEXED(&colour)) return false;
    bool bright = colour.indexed.idx >= 8;
    vterm_screen_convert_color_to_rgb(screen_, &colour);
    bool red = colour.rgb.red >= 200, green = colour.rgb.green >= 200,
         blue = colour.rgb.blue >= 200;
    return bright == ((pc & 8) != 0) && red == ((pc & 4) != 0) && green == ((pc & 2) != 0) &&
           blue == ((pc & 1) != 0);
  }

  VTerm* vt_;
  VTermScreen* screen_;
  VTermScreenCallbacks callbacks_{};
  bool cursor_visible_ = true;
};

// Every character code and every attribute, spread over the grid.
Screen EveryGlyphAndAttribute() {
  Screen screen;
  for (int row = 0; row < kScreenRows; ++row) {
    for (int col = 0; col < kScreenCols; ++col) {
      int n = row * kScreenCols + col;
      screen.cells[row][col] = Cell{static_cast<std::uint8_t>(n % 256),
                                    static_cast<std::uint8_t>((n * 7 + n / 256) % 256)};
    }
  }
  screen.cursor_row = 25;
  screen.cursor_col = 80;
  return screen;
}

TEST(TerminalDisplay, FullDrawShowsEveryGlyphAndColour) {
  Emulator terminal;
  Screen screen = EveryGlyphAndAttribute();
  terminal.Feed(RenderDiff(nullptr, screen));
  EXPECT_EQ(terminal.Difference(screen), "");

  screen.cursor_row = 12;
  screen.cursor_col = 1;
  screen.cursor_visible = false;
  terminal.Feed(RenderDiff(nullptr, screen));
  EXPECT_EQ(terminal.Difference(screen), "");
}

TEST(TerminalDisplay, DiffsTakeTheTerminalThroughEveryFrame) {
  std::mt19937 random(42);
  auto pick = [&](int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(random);
  };
  Emulator terminal;
  Screen shown;
  terminal.Feed(RenderDiff(nullptr, shown));
  ASSERT_EQ(terminal.Difference(shown), "");
  for (int frame = 0; frame < 300; ++frame) {
    Screen next = shown;
    int changes = pick(0, 3) == 0 ? 0 : pick(1, 120);
    for (int i = 0; i < changes; ++i) {
      int row = pick(0, kScreenRows - 1);
      int col = pick(0, kScreenCols - 1);
      int length = pick(0, 2) == 0 ? pick(1, 30) : 1;  // runs as text output makes them
      auto ch = static_cast<std::uint8_t>(pick(0, 255));
      auto attr = static_cast<std::uint8_t>(pick(0, 3) == 0 ? pick(0, 255) : 0x07);
      for (int c = col; c < std::min(kScreenCols, col + length); ++c) {
        // Sometimes only the colour changes, sometimes only the glyph.
        Cell& cell = next.cells[row][c];
        int what = pick(0, 2);
        if (what != 1) cell.ch = ch;
        if (what != 0) cell.attr = attr;
      }
    }
    if (pick(0, 2) == 0) {
      next.cursor_row = pick(1, kScreenRows);
      next.cursor_col = pick(1, kScreenCols);
    }
    if (pick(0, 9) == 0) next.cursor_visible = !next.cursor_visible;
    terminal.Feed(RenderDiff(&shown, next));
    ASSERT_EQ(terminal.Difference(next), "") << "frame " << frame;
    shown = next;
  }
}

TEST(TerminalDisplay, RedrawsOnlyWhatChanged) {
  Screen before = EveryGlyphAndAttribute();
  EXPECT_EQ(RenderDiff(&before, before), "");

  Screen after = before;
  after.cells[9][39] = Cell{'Q', 0x1E};
  std::string bytes = RenderDiff(&before, after);
  // One cursor move, one colour, one glyph, the cursor put back.
  EXPECT_EQ(bytes, "\x1b[10;40H" + AttributeSgr(0x1E) + "Q\x1b[25;80H");

  Screen moved = before;
  moved.cursor_row = 3;
  moved.cursor_col = 7;
  EXPECT_EQ(RenderDiff(&before, moved), "\x1b[3;7H");
}

TEST(TerminalDisplay, LastCellOfTheScreenDoesNotScroll) {
  Emulator terminal;
  Screen screen;
  for (auto& row : screen.cells) row.fill(Cell{'#', 0x4F});
  screen.cells[0][0] = Cell{'T', 0x0A};
  terminal.Feed(RenderDiff(nullptr, screen));
  Screen next = screen;
  next.cells[24][79] = Cell{'E', 0x0C};
  terminal.Feed(RenderDiff(&screen, next));
  EXPECT_EQ(terminal.Difference(next), "");
}

TEST(TerminalDisplay, Cp437DrawSendsTheGlyphBytesAndNoControlCodes) {
  const Screen screen = EveryGlyphAndAttribute();
  const std::string bytes = RenderDiff(nullptr, screen, Charset::kCp437);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\x1b') {
      i = bytes.find_first_of("HJmhl", i);  // the sequences the renderer writes
      ASSERT_NE(i, std::string::npos);
      continue;
    }
    const auto byte = static_cast<unsigned char>(bytes[i]);
    ASSERT_TRUE(byte >= 32 && byte != 127) << "control byte " << int{byte} << " at " << i;
  }
  support::CallerScreen terminal(kScreenRows, kScreenCols);
  terminal.Feed(bytes);
  for (int row = 1; row <= kScreenRows; ++row) {
    for (int col = 1; col <= kScreenCols; ++col) {
      const Cell& cell = screen.cells[row - 1][col - 1];
      const auto shown = static_cast<unsigned char>(terminal.Text(row, col, 1)[0]);
      if (cell.ch >= 32 && cell.ch != 127) {
        ASSERT_EQ(shown, cell.ch) << row << "," << col;
      } else {
        ASSERT_TRUE(shown >= 32 && shown < 127) << row << "," << col;  // an ASCII look-alike
      }
      ASSERT_EQ(terminal.Foreground(row, col), cell.attr & 0x0F) << row << "," << col;
    }
  }
}

TEST(TerminalDisplay, OnlyAUtf8LocaleGetsUtf8) {
  const char* saved = getenv("LC_ALL");
  const std::string before = saved != nullptr ? saved : "";
  struct Case {
    const char* locale;
    Charset charset;
  } cases[] = {{"C.UTF-8", Charset::kUtf8},
               {"C", Charset::kCp437},
               {"POSIX", Charset::kCp437},
               {"xx_NOWHERE.UTF-8", Charset::kCp437}};  // not installed: the C locale
  for (const Case& c : cases) {
    setenv("LC_ALL", c.locale, 1);
    EXPECT_EQ(LocaleCharset(), c.charset) << c.locale;
  }
  if (saved != nullptr) {
    setenv("LC_ALL", before.c_str(), 1);
  } else {
    unsetenv("LC_ALL");
  }
}

}  // namespace
}  // namespace platform::real
