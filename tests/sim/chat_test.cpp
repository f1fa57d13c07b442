// The sysop's chat in whole calls: the minutes credited by the start and end minute, the two
// sides' echo colours, word wrap, which Escape ends it, F10 while it runs, and the guards that
// stay active meanwhile (the time check, F8, the carrier).
#include <gtest/gtest.h>

#include <string>

#include "support/sim_call.h"
#include "sysop_call.h"

namespace {

using namespace sysoptest;
using support::DoorSys;
using support::SimCall;
namespace scan = platform::scan;

const PcKey kF10 = Key(scan::kF10);
const PcKey kEscape = Char('\x1b');

// The door waits for one answer without a time limit; the chat interrupts it.
std::function<void()> WaitingDoor() {
  return Door([] { door::GetInput(0, 0); });
}

TEST(SysopChat, CreditsTheMinutesBetweenItsStartAndEndMinute) {
  struct Case {
    platform::TimeOfDay call_start;
    double f10_at, escape_at;
    int credited;
    std::string started, ended;
    std::string time_left;  // DOOR.SYS line 19
  } cases[] = {
      {{10, 0, 50, 0}, 9, 10, 1, "10:00", "10:01", "60"},     // 10:00:59 to 10:01:00
      {{9, 59, 50, 0}, 10, 69, 0, "10:00", "10:00", "59"},    // 10:00:00 to 10:00:59
      {{23, 57, 50, 0}, 10, 310, 5, "23:58", "00:03", "59"},  // over midnight
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("chat from " + c.started + " to " + c.ended);
    SimCall call({1993, 12, 24}, c.call_start);
    call.folder.WriteCall();
    call.SysopKeyAt(c.f10_at, kF10);
    // The caller keeps talking, so the keyboard watch never ends the call.
    for (double at = c.f10_at + 10; at < c.escape_at; at += 30) call.AtTime(at, "x");
    call.SysopKeyAt(c.escape_at, kEscape).AtTime(c.escape_at + 1, "\r");
    EXPECT_EQ(call.Run(WaitingDoor()), door::kExitNormal);
    EXPECT_EQ(door::state.time_adjust, -c.credited);
    EXPECT_TRUE(call.caller.Contains("Sysop CHAT active at " + c.started));
    EXPECT_TRUE(call.caller.Contains("Sysop CHAT ended at " + c.ended));
    EXPECT_EQ(LineOf(call.folder.ReadFile("DOOR.SYS"), 19), c.time_left);
    EXPECT_EQ(door::state.chat_active, 0);
  }
}

TEST(SysopChat, EachSideEchoesInItsOwnColourOnBothScreens) {
  SimCall call;
  call.folder.WriteCall();
  call.SysopKeyAt(3, kF10).AtTime(4, "hi\r");
  call.sim.keyboard.Type("yo\r", call.sim.clock.now() + 5);
  call.SysopKeyAt(6, kEscape).AtTime(7, "\r");
  call.Run(WaitingDoor());
  auto banner = call.caller.Find("Sysop CHAT active at 10:00");
  ASSERT_TRUE(banner.has_value());
  EXPECT_EQ(*banner, (support::Position{1, 1}));
  EXPECT_EQ(call.caller.Foreground(1, 1), 15);
  auto caller_line = call.caller.Find("hi");
  auto sysop_line = call.caller.Find("yo");
  ASSERT_TRUE(caller_line && sysop_line);
  EXPECT_EQ(*caller_line, (support::Position{3, 1}));
  EXPECT_EQ(*sysop_line, (support::Position{4, 1}));
  EXPECT_EQ(call.caller.Foreground(3, 1), 10);
  EXPECT_EQ(call.caller.Foreground(4, 2), 11);
  const platform::Console& local = call.sim.console;
  EXPECT_EQ(local.RowText(1).substr(0, 26), "Sysop CHAT active at 10:00");
  EXPECT_EQ(local.At(1, 1).attr, 15);
  EXPECT_EQ(local.RowText(3).substr(0, 3), "hi ");
  EXPECT_EQ(local.At(3, 2).attr, 10);
  EXPECT_EQ(local.RowText(4).substr(0, 3), "yo ");
  EXPECT_EQ(local.At(4, 1).attr, 11);
  auto ended = call.caller.Find("Sysop CHAT ended at 10:00");
  ASSERT_TRUE(ended.has_value());
  EXPECT_EQ(ended->row, 7);  // two new lines after the last line's end
}

TEST(SysopChat, ALongLineWrapsItsLastWordAndTheChatGoesOn) {
  SimCall call;
  call.folder.WriteCall();
  call.SysopKeyAt(3, kF10).AtTime(4, std::string(70, 'x') + " wrapped words");
  call.SysopKeyAt(6, kEscape).AtTime(7, "\r");
  call.Run(WaitingDoor());
  EXPECT_EQ(call.caller.RowText(3), std::string(70, 'x') + std::string(10, ' '));
  EXPECT_EQ(call.caller.Text(4, 1, 14), "wrapped words ");
  EXPECT_EQ(call.sim.console.RowText(4).substr(0, 14), "wrapped words ");
}

TEST(SysopChat, TheCallersEscapeDoesNotEndIt) {
  SimCall call;
  call.folder.WriteCall();
  call.SysopKeyAt(3, kF10).AtTime(4, "\x1b").AtTime(5, "ab");
  int active_after_callers_escape = -1;
  call.DoWhen("ab", [&] { active_after_callers_escape = door::state.chat_active; });
  call.SysopKeyAt(70, kEscape).AtTime(71, "\r");
  call.Run(WaitingDoor());
  EXPECT_EQ(active_after_callers_escape, 1);
  EXPECT_TRUE(call.caller.Contains("Sysop CHAT ended at 10:01"));
  EXPECT_EQ(door::state.time_adjust, -1);
}

TEST(SysopChat, F10DuringTheChatDoesNothingThenOrAfterwards) {
  SimCall call;
  call.folder.WriteCall();
  call.SysopKeyAt(3, kF10).SysopKeyAt(4, kF10).SysopKeyAt(5, kEscape);
  call.AtTime(7, "a").AtTime(9, "b");
  std::string answers;
  EXPECT_EQ(call.Run(Door(Answers(2, [&](int) { answers += door::state.input_text.back(); }))),
            door::kExitNormal);
  EXPECT_EQ(answers, "ab");
  EXPECT_EQ(TimesSent(call.sim.line.sent(), "Sysop CHAT active at"), 1);
}

TEST(SysopChat, TheAnswerItBrokeIntoHoldsOnlyWhatIsTypedAfterIt) {
  SimCall call;
  call.folder.WriteCall();
  call.AtTime(2, "Cru").SysopKeyAt(3, kF10).AtTime(4, "hello\r");
  call.SysopKeyAt(5, kEscape).AtTime(7, "sher\r");
  std::string answer;
  EXPECT_EQ(call.Run(Door([&] {
    door::GetInput(0, 0);
    answer = door::state.input_text;
  })),
            door::kExitNormal);
  EXPECT_EQ(answer, "sher");
}

TEST(SysopChat, ACallStartedWithTheDisplayOffTakesF10AgainAfterAChat) {
  SimCall call;
  DoorSys door_sys;
  door_sys.local_display = "N";
  call.folder.WriteCall(door_sys);
  call.SysopKeyAt(3, kF10).SysopKeyAt(4, kEscape);
  call.SysopKeyAt(5, kF10).SysopKeyAt(6, kEscape).AtTime(7, "a");
  call.Run(Door(Answers(1, [](int) {})));
  EXPECT_EQ(TimesSent(call.sim.line.sent(), "Sysop CHAT active at"), 2);
  EXPECT_EQ(TimesSent(call.sim.line.sent(), "Sysop CHAT ended at"), 2);
}

TEST(SysopChat, AChatThatOutlastsTheCallersTimeEndsTheCall) {
  SimCall call;
  DoorSys door_sys;
  door_sys.time_limit = 2;
  call.folder.WriteCall(door_sys);
  // The time check at 30 s leaves the call two minutes; the chat begins after it.
  call.SysopKeyAt(35, kF10).AtTime(45, "still here");
  EXPECT_EQ(call.Run(WaitingDoor()), door::kExitNormal);
  EXPECT_TRUE(call.caller.Contains("Sorry, but your time has expired!"));
  EXPECT_TRUE(call.caller.Contains("still here"));
  EXPECT_EQ(TimesSent(call.sim.line.sent(), "Sysop CHAT ended at"), 0);
  EXPECT_EQ(door::state.time_adjust, 0);
  EXPECT_EQ(LineOf(call.folder.ReadFile("DOOR.SYS"), 19), "1");
  EXPECT_GE(call.Elapsed(), 60);
  EXPECT_LT(call.Elapsed(), 64);
}

TEST(SysopChat, ACallEndedFromInsideTheChatCreditsNothing) {
  for (bool hang_up : {false, true}) {
    SCOPED_TRACE(hang_up ? "the caller hangs up" : "the sysop presses F8");
    SimCall call;
    call.folder.WriteCall();
    call.SysopKeyAt(3, kF10).AtTime(30, "x");
    if (hang_up) {
      call.HangUpAt(65);
    } else {
      call.SysopKeyAt(65, Key(scan::kF8));
    }
    EXPECT_EQ(call.Run(WaitingDoor()), door::kExitNormal);
    EXPECT_EQ(door::state.time_adjust, 0);
    EXPECT_EQ(call.caller.Contains("Thank you for using Brawlton"), !hang_up);
    EXPECT_EQ(TimesSent(call.sim.line.sent(), "Sysop CHAT ended at"), 0);
    // The time check at 60 s saw one minute used; nothing was given back.
    EXPECT_EQ(LineOf(call.folder.ReadFile("DOOR.SYS"), 19), "59");
  }
}

}  // namespace
