// GetInput in virtual time: endings, echo, backspace, word wrap, the time limit, the caller's
// silence and the port refresh, with the caller and the sysop typing on the simulated platform.
#include <gtest/gtest.h>

#include <algorithm>

#include "door/vantry/guards.h"
#include "door/vantry/vantry.h"
#include "platform/sim/sim.h"

namespace door {
namespace {

using platform::PcKey;

class Input : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetDoor(sim.io(), "test.cfg");
    state.local_display = -1;
    state.local_mode = 0;
    state.ansi_detected = -1;
    state.colour_allowed = -1;
    state.crlf = "\r\n";
    state.esc = "\x1b";
    state.inactivity_limit = 240;
    state.time_limit = 60;
    state.program_title = "Brawlton";
    state.start_minute = MinuteOfDay();
    AttachHandlers();
    sim.line.Open();
    kit.port_opened = true;
    kit.enabled[static_cast<int>(Event::kCarrierLost)] = true;
    sim.console.SetWindow(1, 23);
  }

  // Runs `body` as a whole call; returns the exit code, or -1 when the body returned.
  int Call(const std::function<void()>& body) {
    bool returned = false;
    int code = RunDoor([&] {
      body();
      returned = true;
      throw CallEnded{-1};
    });
    return returned ? -1 : code;
  }

  double Now() const { return sim.clock.now(); }

  platform::sim::SimPlatform sim;
};

TEST_F(Input, LengthLimitAndEnterEndTheAnswer) {
  struct Case {
    int max_length;
    std::string typed;
    std::string answer;
  } cases[] = {{1, "y", "y"},
               {1, "\r", ""},
               {2, "ab", "ab"},
               {2, "a\r", "a"},
               {0, "hello world\r", "hello world"},
               {3,
                "\x1b"
                "12\r",
                "12"}};
  for (const Case& c : cases) {
    sim.line.Inject(c.typed);
    EXPECT_EQ(Call([&] { GetInput(c.max_length, 180); }), -1);
    EXPECT_EQ(state.input_text, c.answer) << c.typed;
  }
}

TEST_F(Input, EchoIsAPrintInLightGreenAndSysopKeysInLightCyan) {
  sim.line.Inject("a");
  sim.keyboard.Type("b\r", Now() + 1);
  Call([] { GetInput(0, 0); });
  EXPECT_EQ(state.input_text, "ab");
  EXPECT_NE(sim.line.sent().find("\x1b[1;32;40ma"), std::string::npos);
  EXPECT_NE(sim.line.sent().find("\x1b[1;36;40mb"), std::string::npos);
  EXPECT_EQ(sim.console.At(1, 1).attr, 10);
  EXPECT_EQ(sim.console.At(1, 2).attr, 11);
}

TEST_F(Input, BackspaceErasesOnBothScreensButNeverPastTheStart) {
  sim.line.Inject("\b");
  sim.line.Inject("ab\b", Now() + 1);
  sim.line.Inject(
      "\x7f"
      "c\r",
      Now() + 2);
  Call([] { GetInput(0, 0); });
  EXPECT_EQ(state.input_text, "c");
  std::string sent = sim.line.sent();
  EXPECT_EQ(sent.find("\b \b"), sent.rfind("\b \b") - 3);  // two erasures, none for the first
  EXPECT_EQ(sim.console.At(1, 1).ch, 'c');
  EXPECT_EQ(sim.console.At(1, 2).ch, ' ');
}

TEST_F(Input, TimeLimitCountsFromTheQuestionNotFromTheLastKey) {
  for (int second = 10; second <= 170; second += 20) sim.line.Inject("x", Now() + second);
  double asked = Now();
  Call([] { GetInput(10, 180); });
  EXPECT_EQ(state.input_text, "-1");
  EXPECT_NEAR(Now() - asked, 180, 1.0);
}

TEST_F(Input, SysopEscapeEndsTheAnswerOnlyDuringChat) {
  sim.keyboard.Press(PcKey{27, 0, 0});
  sim.line.Inject("z\r", Now() + 1);
  Call([] { GetInput(0, 0); });
  EXPECT_EQ(state.input_text, "z");
  state.chat_active = 1;
  sim.line.Inject("q");
  sim.keyboard.Press(PcKey{27, 0, 0}, Now() + 1);
  Call([] { GetInput(0, 0); });
  EXPECT_EQ(state.input_text, "\x1b");
}

TEST_F(Input, WordWrapMovesTheStartedWordAndEndsTheAnswer) {
  state.cursor_col = 70;
  sim.line.Inject("abc defghij");
  Call([] { GetInput(0, 0); });
  EXPECT_EQ(state.input_text, "abc defgh");  // ended when the echo reached column 79
  EXPECT_EQ(state.cursor_row, 2);
  EXPECT_EQ(state.cursor_col, 6);
  EXPECT_EQ(sim.console.RowText(2).substr(0, 6), "defgh ");
  EXPECT_EQ(sim.console.RowText(1).substr(69, 10), "abc       ");
}

TEST_F(Input, SysopArrowsAdjustTimeAndSecurity) {
  state.security_level = 10;
  using namespace platform::scan;
  for (std::uint8_t scan : {kUp, kUp, kDown, kRight, kRight, kLeft}) {
    sim.keyboard.Press(PcKey{0, scan, 0});
  }
  sim.keyboard.Press(PcKey{13, 0, 0}, Now() + 1);
  Call([] { GetInput(0, 0); });
  EXPECT_EQ(state.time_adjust, -5);
  EXPECT_EQ(state.security_level, 11);
}

TEST_F(Input, SilenceBeyondTheLimitEndsTheCallWithTheTimeoutMessage) {
  double asked = Now();
  EXPECT_EQ(Call([] { PressEnter(); }), kExitNormal);
  EXPECT_GT(Now() - asked, 240);
  EXPECT_LT(Now() - asked, 250);
  EXPECT_NE(sim.line.sent().find("Keyboard timeout after 4.0 minutes . . .\a"), std::string::npos);
  EXPECT_NE(sim.line.sent().find("Thank you for using "), std::string::npos);
}

TEST_F(Input, TimeoutMessageShowsHundredthsOfAMinute) {
  state.inactivity_limit = 90;
  Call([] { GetInput(0, 0); });
  EXPECT_NE(sim.line.sent().find("Keyboard timeout after 1.50 minutes . . ."), std::string::npos);
}

TEST_F(Input, PortIsRefreshedInsideTheSilenceWindowsWithoutLosingTheCaller) {
  sim.line.Inject("\r", Now() + 130);
  Call([] { GetInput(0, 0); });
  // Each window of 5 seconds refreshes as long as the silence stays inside it (2 s a time).
  EXPECT_GE(sim.line.close_count(), 4);
  EXPECT_LE(sim.line.close_count(), 8);
  EXPECT_EQ(sim.line.open_count(), sim.line.close_count() + 1);
  EXPECT_TRUE(sim.line.IsOpen());
}

TEST_F(Input, AKeyTypedDuringThePortRefreshIsEchoedOnceAndKept) {
  const double asked = Now();
  sim.line.Inject("z", asked + 51);  // inside the 2 seconds the refresh keeps the line closed
  sim.line.Inject("\r", asked + 56);
  Call([] { GetInput(0, 0); });
  EXPECT_EQ(state.input_text, "z");
  EXPECT_GE(sim.line.close_count(), 1);
  const std::string& sent = sim.line.sent();
  EXPECT_EQ(std::count(sent.begin(), sent.end(), 'z'), 1);
}

TEST_F(Input, CarrierLostAtAPromptEndsTheCallWithoutFarewell) {
  sim.line.HangUpAt(Now() + 5);
  double asked = Now();
  EXPECT_EQ(Call([] { GetInput(1, 180); }), kExitNormal);
  EXPECT_NEAR(Now() - asked, 5, 0.5);
  EXPECT_EQ(sim.line.sent().find("Thank you"), std::string::npos);
  EXPECT_NE(sim.console.RowText(10).find("Carrier lost ..."), std::string::npos);
}

TEST_F(Input, AnswerWithoutLengthLimitIsBounded) {
  sim.line.Inject(std::string(10000, 'x') + "\r");
  state.cursor_col = 1;
  Call([] { GetInput(0, 0); });
  EXPECT_LE(state.input_text.size(), 4096u);
}

}  // namespace
}  // namespace door
