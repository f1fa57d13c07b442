// What one Print sends to the caller and shows on the local screen.
#include <gtest/gtest.h>

#include "door/vantry/output.h"
#include "door/vantry/vantry.h"
#include "platform/sim/sim.h"

namespace door {
namespace {

const std::string kEsc = "\x1b";

TEST(CallerBytes, YellowTextAtRowFiveColumnTen) {
  PrintLine line{"Hello", 14, 0, false, false, 5, 10, false, true, true};
  EXPECT_EQ(CallerBytes(line), kEsc + "[5;10f" + kEsc + "[1;33;40mHello" + std::string(1, '\0'));
}

TEST(CallerBytes, PressEnterPromptBlinksOnlyTheMarkedWord) {
  std::string text = std::string(27, ' ') + "Press <}ENTER}> to Continue";
  PrintLine line{text, 12, 0, true, false, 23, 1, false, true, true};
  std::string expected = kEsc + "[23;1f" + kEsc + "[1;31;40m" + std::string(27, ' ') +
                         "Press <" + kEsc + "[5;37;40mENTER" + kEsc + "[0m" + kEsc +
                         "[1;31;40m> to Continue" + std::string(1, '\0') + kEsc + "[0m";
  EXPECT_EQ(CallerBytes(line), expected);
}

TEST(CallerBytes, CallerWithoutAnsiGetsTheBareTextMarkersIncluded) {
  PrintLine line{"Press <}ENTER}>", 12, 0, true, true, 23, 1, true, false, true};
  EXPECT_EQ(CallerBytes(line), "Press <}ENTER}>\a\r\n");
}

TEST(CallerBytes, BlinkWithoutPairTurnsTheIntensityDigit) {
  PrintLine line{"x", 6, 1, true, false, 1, 1, true, true, true};
  EXPECT_EQ(CallerBytes(line), kEsc + "[1;1f" + kEsc + "[5;33;44mx\r\n" + kEsc + "[0m");
}

TEST(FixColours, SevenAndOutOfRangeBecomeBrightWhiteOnBlack) {
  struct Case {
    int fg, bg;
    bool colour;
    int want_fg, want_bg;
  } cases[] = {{7, 9, true, 15, 0},  {16, 3, true, 15, 3}, {-1, -1, true, 15, 0},
               {4, 1, true, 4, 1},   {4, 1, false, 15, 0}, {0, 7, true, 0, 7}};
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
      {"a @word@ b", true, 2, 7, 11},
      {"one @ only", false, 0, 0, 0},
      {"@a@b@c", true, 0, 4, 11},        // first to last
      {"x {a} {b}", true, 2, 6, 14},     // "{" first to next "{"
      {"|a|b|", true, 0, 2, 13},         // first to next
      {"^x^ @y@", true, 4, 6, 11},       // "@" is looked for before "^"
      {"~a~ `b`", true, 0, 2, 9},
      {"`g`", true, 0, 2, 10},
      {"}w}", true, 0, 2, 15},
      {"plain", false, 0, 0, 0},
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

TEST_F(PrintOnSim, LocalScreenShowsTheTextWithoutMarkersInItsColours) {
  Print("Press <}ENTER}>", 12, 0, 1, 0, 5, 10, 0, 0, 0);
  EXPECT_EQ(sim.console.RowText(5).substr(9, 13), "Press <ENTER>");
  EXPECT_EQ(sim.console.At(5, 10).attr, 12);           // steady light red
  EXPECT_EQ(sim.console.At(5, 17).attr, 15 | 0x80);    // ENTER blinks in bright white
  EXPECT_EQ(sim.console.At(5, 22).attr, 12);
  EXPECT_EQ(state.cursor_col, 10 + 15);
}

TEST_F(PrintOnSim, CursorBookkeeping) {
  Print("0123456789", 15, 0, 0, 0, 1, 78, 0, 0, 0);
  EXPECT_EQ(state.cursor_col, 80);
  Print("x", 15, 0, 0, 0, 23, 1, 1, 0, 0);
  EXPECT_EQ(state.cursor_row, 23);
  EXPECT_EQ(state.cursor_col, 1);
  Print(std::string(20, 'a'), 15, 0, 0, 0, 2, 0, 0, 1, 0);
  EXPECT_EQ(state.cursor_col, 30 + 20);
  Print(std::string(21, 'a'), 15, 0, 0, 0, 2, 0, 0, 1, 0);
  EXPECT_EQ(sim.console.At(2, 29).ch, 'a');
}

TEST_F(PrintOnSim, CaseConversionOnBothScreens) {
  Print("MiXeD", 15, 0, 0, 0, 1, 1, 0, 0, -1);
  Print("MiXeD", 15, 0, 0, 0, 2, 1, 0, 0, 1);
  EXPECT_EQ(sim.console.RowText(1).substr(0, 5), "mixed");
  EXPECT_EQ(sim.console.RowText(2).substr(0, 5), "MIXED");
  EXPECT_NE(sim.line.sent().find("mixed"), std::string::npos);
  EXPECT_NE(sim.line.sent().find("MIXED"), std::string::npos);
}

TEST_F(PrintOnSim, LocalCallSendsNothing) {
  state.local_mode = 1;
  Print("hello", 15, 0, 0, 1, 1, 1, 1, 0, 0);
  ClearScreen();
  NewLines(3);
  PlayMusic("o1 c");
  EXPECT_TRUE(sim.line.sent().empty());
}

TEST_F(PrintOnSim, ClearScreenBlanksTheStatusRowsInBlackOnGrey) {
  Print("junk", 15, 4, 0, 0, 10, 10, 0, 0, 0);
  ClearScreen();
  EXPECT_EQ(sim.console.At(10, 10).ch, ' ');
  EXPECT_EQ(sim.console.At(10, 10).attr, 0x07);
  EXPECT_EQ(sim.console.At(25, 80).attr & 0x70, 0x70);
  EXPECT_EQ(state.cursor_row, 1);
  EXPECT_EQ(sim.line.sent().substr(sim.line.sent().size() - 14), kEsc + "[1;37;40m" + kEsc + "[2J");
}

}  // namespace
}  // namespace door
