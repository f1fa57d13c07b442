// What one Print sends to the caller and shows on the local screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "door/vantry/output.h"
#include "door/vantry/vantry.h"
#include "platform/sim/sim.h"

namespace door {
namespace {

const std::string kEsc = "\x1b";

// The line for the caller: position and colour first, the highlight's stretch with its own
// colour, blink on the intensity digit, the bare text for a caller without ANSI.
TEST(CallerBytes, PositionColourHighlightBlinkAndBareText) {
  const std::string blanks(27, ' ');
  const std::string nul(1, '\0');
  struct Case {
    const char* what;
    PrintLine line;
    std::string bytes;
  };
  const std::vector<Case> cases = {
      {"yellow at row 5, column 10",
       {"Hello", 14, 0, false, false, 5, 10, false, true, true},
       kEsc + "[5;10f" + kEsc + "[1;33;40mHello" + nul},
      {"the press-ENTER prompt blinks only the marked word",
       {blanks + "Press <}ENTER}> to Continue", 12, 0, true, false, 23, 1, false, true, true},
       kEsc + "[23;1f" + kEsc + "[1;31;40m" + blanks + "Press <" + kEsc + "[5;37;40mENTER" + kEsc +
           "[0m" + kEsc + "[1;31;40m> to Continue" + nul + kEsc + "[0m"},
      {"a caller without ANSI gets the bare text, markers included",
       {"Press <}ENTER}>", 12, 0, true, true, 23, 1, true, false, true},
       "Press <}ENTER}>\a\r\n"},
      {"blink without a pair turns the intensity digit",
       {"x", 6, 1, true, false, 1, 1, true, true, true},
       kEsc + "[1;1f" + kEsc + "[5;33;44mx\r\n" + kEsc + "[0m"},
  };
  for (const Case& c : cases) EXPECT_EQ(CallerBytes(c.line), c.bytes) << c.what;
}

TEST(FixColours, SevenAndOutOfRangeBecomeBrightWhiteOnBlack) {
  struct Case {
    int fg, bg;
    bool colour;
    int want_fg, want_bg;
  } cases[] = {{7, 9, true, 15, 0}, {16, 3, true, 15, 3}, {-1, -1, true, 15, 0},
               {4, 1, true, 4, 1},  {4, 1, false, 15, 0}, {0, 7, true, 0, 7}};
  for (const Case& c : cases) {
    Colours got = FixColours(c.fg, c.bg, c.colour);
    EXPECT_EQ(got.foreground, c.want_fg) << c.fg << "," << c.bg;
    EXPECT_EQ(got.background, c.want_bg) << c.fg << "," << c.bg;
  }
}

TEST(FindHighlight, MarkerKindsInOrderAndTheirStretches) {
  struct Case {
    std::string text;
    bool found;
    std::size_t first, second;
    int colour;
  } cases[] = {
      {"a @word@ b", true, 2, 7, 11}, {"one @ only", false, 0, 0, 0},
      {"@a@b@c", true, 0, 4, 11},     // first to last
      {"x {a} {b}", true, 2, 6, 14},  // "{" first to next "{"
      {"|a|b|", true, 0, 2, 13},      // first to next
      {"^x^ @y@", true, 4, 6, 11},    // "@" is looked for before "^"
      {"~a~ `b`", true, 0, 2, 9},     {"`g`", true, 0, 2, 10},
      {"}w}", true, 0, 2, 15},        {"plain", false, 0, 0, 0},
  };
  for (const Case& c : cases) {
    std::optional<Highlight> got = FindHighlight(c.text);
    ASSERT_EQ(got.has_value(), c.found) << c.text;
    if (!got) continue;
    EXPECT_EQ(got->first, c.first) << c.text;
    EXPECT_EQ(got->second, c.second) << c.text;
    EXPECT_EQ(got->colour, c.colour) << c.text;
  }
}

class PrintOnSim : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetDoor(sim.io(), "");
    state.local_display = -1;
    state.local_mode = 0;
    state.ansi_detected = -1;
    state.colour_allowed = -1;
    state.crlf = "\r\n";
    state.esc = kEsc;
    state.clear_seq = kEsc + "[1;37;40m" + kEsc + "[2J";
    sim.line.Open();
    sim.console.SetWindow(1, 23);
  }
  platform::sim::SimPlatform sim;
};

// Each named option is the kit's argument of that name: the same bytes to the caller, the same
// local screen and the same cursor as the ten numbers (non-zero flags on, centre only as 1).
TEST_F(PrintOnSim, NamedOptionsAreTheKitsTenArguments) {
  struct Case {
    PrintOptions options;
    std::array<int, 9> numbers;  // foreground ... letter case, in the kit's order
  };
  const std::vector<Case> cases = {
      {{}, {0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {{.foreground = 9, .row = 12, .line_end = true}, {9, 0, 0, 0, 12, 0, 1, 0, 0}},
      {{.foreground = 14, .background = 1, .row = 5, .column = 10}, {14, 1, 0, 0, 5, 10, 0, 0, 0}},
      {{.foreground = 12, .blink = true, .beep = true, .row = 23, .column = 1},
       {12, 0, 1, 1, 23, 1, 0, 0, 0}},
      {{.foreground = 12, .blink = true, .column = 44}, {12, 0, -1, 0, 0, 44, 0, 0, 0}},
      {{.foreground = 6, .row = 3, .line_end = true, .centre = true}, {6, 0, 0, 0, 3, 0, 2, 1, 0}},
      {{.row = 7, .column = 9}, {0, 0, 0, 0, 7, 9, 0, 2, 0}},  // a centre of 2 does not centre
      {{.foreground = 15, .row = 2, .letter_case = LetterCase::kUpper},
       {15, 0, 0, 0, 2, 0, 0, 0, 1}},
      {{.foreground = 15, .row = 2, .letter_case = LetterCase::kLower},
       {15, 0, 0, 0, 2, 0, 0, 0, -1}},
      {{.foreground = 15, .row = 2}, {15, 0, 0, 0, 2, 0, 0, 0, 2}},  // a case of 2: as it is
  };
  const std::string text = "Press <}ENTER}> MiXeD";
  const auto shown = [&](auto print) {
    SetUp();
    sim.console.SetColour(7, 0);
    sim.console.ClearWindow();
    state.cursor_row = 4;
    state.cursor_col = 33;
    const std::size_t before = sim.line.sent().size();
    print();
    std::string screen;
    for (int row = 1; row <= 23; ++row) {
      for (int column = 1; column <= 80; ++column) {
        screen += static_cast<char>(sim.console.At(row, column).ch);
        screen += static_cast<char>(sim.console.At(row, column).attr);
      }
    }
    return sim.line.sent().substr(before) + "|" + screen + "|" + std::to_string(state.cursor_row) +
           "," + std::to_string(state.cursor_col);
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    const std::array<int, 9>& n = c.numbers;
    const std::string named = shown([&] { Print(text, c.options); });
    const std::string numbered =
        shown([&] { Print(text, n[0], n[1], n[2], n[3], n[4], n[5], n[6], n[7], n[8]); });
    EXPECT_EQ(named, numbered) << "case " << i;
  }
  // And the options do make a difference: no two cases show the same.
  std::vector<std::string> all;
  for (const Case& c : cases) all.push_back(shown([&] { Print(text, c.options); }));
  std::sort(all.begin(), all.end());
  EXPECT_EQ(std::adjacent_find(all.begin(), all.end()), all.end());
}

TEST_F(PrintOnSim, LocalScreenShowsTheTextWithoutMarkersInItsColours) {
  Print("Press <}ENTER}>", {.foreground = 12, .blink = true, .row = 5, .column = 10});
  EXPECT_EQ(sim.console.RowText(5).substr(9, 13), "Press <ENTER>");
  EXPECT_EQ(sim.console.At(5, 10).attr, 12);         // steady light red
  EXPECT_EQ(sim.console.At(5, 17).attr, 15 | 0x80);  // ENTER blinks in bright white
  EXPECT_EQ(sim.console.At(5, 22).attr, 12);
  EXPECT_EQ(state.cursor_col, 10 + 15);
}

TEST_F(PrintOnSim, CursorBookkeeping) {
  Print("0123456789", {.foreground = 15, .row = 1, .column = 78});
  EXPECT_EQ(state.cursor_col, 80);
  Print("x", {.foreground = 15, .row = 23, .column = 1, .line_end = true});
  EXPECT_EQ(state.cursor_row, 23);
  EXPECT_EQ(state.cursor_col, 1);
  Print(std::string(20, 'a'), {.foreground = 15, .row = 2, .centre = true});
  EXPECT_EQ(state.cursor_col, 30 + 20);
  Print(std::string(21, 'a'), {.foreground = 15, .row = 2, .centre = true});
  EXPECT_EQ(sim.console.At(2, 29).ch, 'a');
}

TEST_F(PrintOnSim, CaseConversionOnBothScreens) {
  Print("MiXeD", {.foreground = 15, .row = 1, .column = 1, .letter_case = LetterCase::kLower});
  Print("MiXeD", {.foreground = 15, .row = 2, .column = 1, .letter_case = LetterCase::kUpper});
  EXPECT_EQ(sim.console.RowText(1).substr(0, 5), "mixed");
  EXPECT_EQ(sim.console.RowText(2).substr(0, 5), "MIXED");
  EXPECT_NE(sim.line.sent().find("mixed"), std::string::npos);
  EXPECT_NE(sim.line.sent().find("MIXED"), std::string::npos);
}

TEST_F(PrintOnSim, LocalCallSendsNothing) {
  state.local_mode = 1;
  Print("hello", {.foreground = 15, .beep = true, .row = 1, .column = 1, .line_end = true});
  ClearScreen();
  NewLines(3);
  PlayMusic("o1 c");
  EXPECT_TRUE(sim.line.sent().empty());
}

TEST_F(PrintOnSim, ClearScreenBlanksTheStatusRowsInBlackOnGrey) {
  Print("junk", {.foreground = 15, .background = 4, .row = 10, .column = 10});
  ClearScreen();
  EXPECT_EQ(sim.console.At(10, 10).ch, ' ');
  EXPECT_EQ(sim.console.At(10, 10).attr, 0x07);
  EXPECT_EQ(sim.console.At(25, 80).attr & 0x70, 0x70);
  EXPECT_EQ(state.cursor_row, 1);
  EXPECT_EQ(sim.line.sent().substr(sim.line.sent().size() - 14), kEsc + "[1;37;40m" + kEsc + "[2J");
}

}  // namespace
}  // namespace door
