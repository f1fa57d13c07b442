// The sysop's keys and the call guards in whole calls: F3, F4 and F7 with the key help and the
// flags handed back in DOOR.SYS, Alt-N and Alt-X on PCBoard and DOOR.SYS calls, F5's shell,
// F8, F9 with F10 while the display is off, the arrows, the 30-second time check and a lost
// carrier, each by what the caller sees, what the local grid holds and what goes back to the BBS.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/sim_call.h"
#include "sysop_call.h"

namespace {

using namespace sysoptest;
using support::DoorSys;
using support::SimCall;
namespace scan = platform::scan;

TEST(SysopFlagKeys, EachPressFlipsTheFlagShowsTheKeyHelpAndGoesBackInDoorSys) {
  struct Case {
    std::uint8_t scan;
    int door_sys_line;
    int mark_col;
  } cases[] = {{scan::kF3, 7, 12}, {scan::kF4, 8, 24}, {scan::kF7, 9, 47}};
  const std::string help24 =
      Row({{1, "1 "},
           {3,
            " \x18 = Add Time     \x19 = Subtract Time     \x1A = Add Level     \x1B = "
            "Subtract Level "}});
  const std::string help25 =
      Row({{1, "  F3=Print[N]  F4=Page[N]  F5=Shell  F7=Alarm[N]  F8=Dump  F9=Display  F10=Chat"}});
  for (const Case& c : cases) {
    for (int presses : {1, 2}) {
      SCOPED_TRACE("scan " + std::to_string(c.scan) + ", " + std::to_string(presses) + " presses");
      SimCall call;
      call.folder.WriteCall();
      std::vector<StatusRows> seen;
      for (int i = 0; i < presses; ++i) {
        call.SysopKeyAt(3 + i, Key(c.scan)).AtTime(3.5 + i, "a");
      }
      EXPECT_EQ(
          call.Run(Door(Answers(presses, [&](int) { seen.push_back(Rows(call.sim.console)); }))),
          door::kExitNormal);
      ASSERT_EQ(seen.size(), static_cast<std::size_t>(presses));
      for (int i = 0; i < presses; ++i) {
        std::string marks = help25;
        marks[static_cast<std::size_t>(c.mark_col - 1)] = i == 0 ? 'Y' : 'N';
        EXPECT_EQ(seen[i].text24, help24);
        EXPECT_EQ(seen[i].text25, marks);
        EXPECT_EQ(seen[i].attr24, "NN" + std::string(78, '-'));
        EXPECT_EQ(seen[i].attr25, std::string(80, '-'));
      }
      const std::string written = call.folder.ReadFile("DOOR.SYS");
      for (int line : {7, 8, 9}) {
        EXPECT_EQ(LineOf(written, line), line == c.door_sys_line && presses == 1 ? "Y" : "N")
            << "line " << line;
      }
    }
  }
}

TEST(SysopFlagKeys, AFlagOnFromTheDropFileGoesOff) {
  SimCall call;
  DoorSys door_sys;
  door_sys.page_bell = "Y";
  call.folder.WriteCall(door_sys);
  call.SysopKeyAt(3, Key(scan::kF4)).AtTime(3.5, "a");
  char mark = 0;
  call.Run(Door(Answers(1, [&](int) { mark = call.sim.console.At(25, 24).ch; })));
  EXPECT_EQ(mark, 'N');
  EXPECT_EQ(LineOf(call.folder.ReadFile("DOOR.SYS"), 8), "N");
}

TEST(SysopNextKeys, AltNAndAltXCycleTheFlagOnAPcboardCallWhateverTheLocks) {
  SimCall call;
  WritePcboardCall(call.folder, droptest::PcboardSys().Text(8, "X"));
  const std::uint8_t num = platform::kShiftNumLock, caps = platform::kShiftCapsLock;
  const PcKey keys[] = {Alt(scan::kAltN), Alt(scan::kAltN, num), Alt(scan::kAltN, caps),
                        Alt(scan::kAltX, num | caps), Alt(scan::kAltX)};
  const char expected[] = {'N', ' ', 'N', 'X', ' '};
  std::vector<std::string> flags;
  std::vector<StatusRows> seen;
  for (int i = 0; i < 5; ++i) call.SysopKeyAt(3 + i, keys[i]).AtTime(3.5 + i, "a");
  call.Run(Door(Answers(5, [&](int) {
    flags.push_back(door::state.sysop_next);
    seen.push_back(Rows(call.sim.console));
  })));
  ASSERT_EQ(flags.size(), 5u);
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(flags[i], std::string(1, expected[i]));
    EXPECT_EQ(seen[i].text24[73], expected[i]);
    EXPECT_EQ(seen[i].attr24[73], 'B');  // blinking black on grey
  }
  // The blank goes back to the BBS at offset 8 of the record.
  EXPECT_EQ(call.folder.ReadFile("PCBOARD.SYS")[8], ' ');
}

TEST(SysopNextKeys, TwiceAltNFromTheDropFilesXLeavesABlankInPcboardSys) {
  SimCall call;
  WritePcboardCall(call.folder, droptest::PcboardSys().Text(8, "X"));
  call.SysopKeyAt(3, Alt(scan::kAltN)).SysopKeyAt(4, Alt(scan::kAltN)).AtTime(5, "a");
  call.Run(Door(Answers(1, [](int) {})));
  std::string written = call.folder.ReadFile("PCBOARD.SYS");
  ASSERT_EQ(written.size(), 128u);
  EXPECT_EQ(written[8], ' ');
  EXPECT_EQ(written.substr(0, 8), "-1 0-1 0");  // the flags beside it are as they were
}

TEST(SysopNextKeys, PcboardKeyHelpNamesTheAltKeys) {
  SimCall call;
  WritePcboardCall(call.folder, droptest::PcboardSys());
  call.SysopKeyAt(3, Key(scan::kHome)).AtTime(3.5, "a");
  StatusRows seen;
  call.Run(Door(Answers(1, [&](int) { seen = Rows(call.sim.console); })));
  EXPECT_EQ(seen.text24, Row({{1, "3 "},
                              {3,
                               "ALT-N = NEXT   ALT-X = DOS    \x18 = Time+   \x19 = Time-   "
                               "\x1A = Level+   \x1B = Level-"}}));
  EXPECT_EQ(seen.attr24, "NN" + std::string(78, '-'));
}

TEST(SysopNextKeys, DoNothingOnADoorSysCall) {
  SimCall call;
  call.folder.WriteCall();
  call.AtTime(3, "a");
  call.SysopKeyAt(4, Alt(scan::kAltX)).SysopKeyAt(4.2, Alt(scan::kAltN)).AtTime(4.5, "a");
  std::vector<StatusRows> seen;
  std::vector<std::string> flags;
  call.Run(Door(Answers(2, [&](int) {
    seen.push_back(Rows(call.sim.console));
    flags.push_back(door::state.sysop_next);
  })));
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[1], seen[0]);
  EXPECT_EQ(flags[1], flags[0]);
  EXPECT_EQ(seen[1].text24[73], ' ');
}

TEST(SysopDropKey, F8ThanksTheCallerAndWritesTheDropFileBack) {
  SimCall call;
  DoorSys door_sys;
  door_sys.time_limit = 45;
  door_sys.security_level = 30;
  call.folder.WriteCall(door_sys);
  // The arrows first: five minutes more and one level up, both handed back.
  call.SysopKeyAt(3, Key(scan::kUp)).SysopKeyAt(3.2, Key(scan::kRight));
  call.SysopKeyAt(4, Key(scan::kF8));
  bool returned = false;
  int code = call.Run(Door([&] {
    door::GetInput(0, 0);
    returned = true;
  }));
  EXPECT_EQ(code, door::kExitNormal);
  EXPECT_FALSE(returned);
  EXPECT_TRUE(call.caller.Contains("Thank you for using Brawlton"));
  EXPECT_TRUE(call.caller.Contains("Please wait while The Test Board reloads."));
  const std::string written = call.folder.ReadFile("DOOR.SYS");
  EXPECT_EQ(LineOf(written, 19), "50");
  EXPECT_EQ(LineOf(written, 15), "31");
}

TEST(SysopDisplayKey, F9OffBlanksTheLocalScreenAndIgnoresF10UntilItIsOnAgain) {
  SimCall call;
  call.folder.WriteCall();
  call.SysopKeyAt(3, Key(scan::kF9)).AtTime(3.5, "a");
  call.SysopKeyAt(5, Key(scan::kF10)).AtTime(5.5, "a");
  call.SysopKeyAt(7, Key(scan::kF9)).AtTime(7.5, "a");
  call.AtTime(9, "a");
  std::vector<bool> blank;
  std::vector<StatusRows> seen;
  std::vector<bool> cursor_visible;
  call.Run(Door(Answers(4, [&](int i) {
    blank.push_back(LocalScreenBlank(call.sim.console));
    seen.push_back(Rows(call.sim.console));
    cursor_visible.push_back(call.sim.console.screen().cursor_visible);
    if (i == 0)
      door::Print("Only the caller sees this",
                  {.foreground = 14, .row = 10, .column = 1, .line_end = true});
  })));
  ASSERT_EQ(blank.size(), 4u);
  EXPECT_TRUE(blank[0]);
  EXPECT_FALSE(cursor_visible[0]);
  EXPECT_TRUE(blank[1]) << "nothing is drawn while the display is off";
  EXPECT_TRUE(call.caller.Contains("Only the caller sees this"));
  // Back on: the status rows are drawn again, the rest stays as it was (blank).
  EXPECT_FALSE(blank[2]);
  EXPECT_TRUE(cursor_visible[2]);
  EXPECT_EQ(seen[2].text25.substr(59, 9), "HOME=Help");
  EXPECT_EQ(seen[2].attr24, "NN" + std::string(78, '-'));
  EXPECT_EQ(seen[2].attr25, std::string(80, '-'));
  for (int row = 1; row <= 23; ++row) {
    EXPECT_EQ(call.sim.console.RowText(row).find("Only the caller"), std::string::npos);
  }
  // The F10 pressed while the display was off never opened a chat, then or later.
  EXPECT_EQ(TimesSent(call.sim.line.sent(), "Sysop CHAT"), 0);
  EXPECT_EQ(LineOf(call.folder.ReadFile("DOOR.SYS"), 6), "Y");
}

TEST(SysopDisplayKey, F10WorksAgainOnceF9HasTurnedTheDisplayBackOn) {
  SimCall call;
  call.folder.WriteCall();
  call.SysopKeyAt(3, Key(scan::kF9)).SysopKeyAt(4, Key(scan::kF9));
  call.SysopKeyAt(5, Key(scan::kF10)).SysopKeyAt(6, Char('\x1b')).AtTime(7, "a");
  call.Run(Door(Answers(1, [](int) {})));
  EXPECT_EQ(TimesSent(call.sim.line.sent(), "Sysop CHAT active at"), 1);
}

TEST(SysopDisplayKey, DisplayLeftOffIsHandedBackAsOff) {
  SimCall call;
  call.folder.WriteCall();
  call.SysopKeyAt(3, Key(scan::kF9)).AtTime(3.5, "a");
  call.Run(Door(Answers(1, [](int) {})));
  EXPECT_EQ(LineOf(call.folder.ReadFile("DOOR.SYS"), 6), "N");
}

TEST(SysopShellKey, TheCallerWaitsWhileTheSysopIsInTheShell) {
  SimCall call;
  call.folder.WriteCall();
  const double shell_seconds = 200;
  bool told_before_shell = false;
  bool local_blank_in_shell = false;
  call.sim.dos.shell_named = true;
  call.sim.dos.on_shell = [&] {
    call.Pump();
    told_before_shell = call.caller.Contains("Sysop has exited to DOS ...");
    local_blank_in_shell = LocalScreenBlank(call.sim.console);
    // The caller types meanwhile; the line keeps the keys for the door.
    call.sim.line.Inject("y", call.sim.clock.now() + 10);
    call.sim.clock.Advance(shell_seconds);
  };
  call.SysopKeyAt(3, Key(scan::kF5));
  std::string answer;
  call.Run(Door([&] {
    door::GetInput(1, 0);
    answer = door::state.input_text;
  }));
  EXPECT_EQ(call.sim.dos.shells, 1);
  EXPECT_TRUE(told_before_shell);
  EXPECT_TRUE(local_blank_in_shell);
  EXPECT_EQ(answer, "y");
  auto back = call.caller.Find("I'm back. Thanks for waiting!");
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(back->col, (80 - 29) / 2);
  EXPECT_EQ(call.caller.Foreground(back->row, back->col), 11);
  auto enter = call.caller.Find("Press ENTER to continue");
  ASSERT_TRUE(enter.has_value());
  EXPECT_EQ(enter->row, back->row + 2);
  // The red notice went before the shell; after it the screen was cleared.
  EXPECT_FALSE(call.caller.Contains("Sysop has exited to DOS"));
  EXPECT_NE(call.sim.line.sent().find("\x1b[1;31;40mSysop has exited to DOS ...\r\n"),
            std::string::npos);
  // The local screen shows the same as the caller's, with the status rows back.
  EXPECT_NE(call.sim.console.RowText(back->row).find("I'm back."), std::string::npos);
  EXPECT_EQ(call.sim.console.RowText(25).substr(59, 9), "HOME=Help");
}

// Without a shell named by the sysop, F5 tells the sysop so on the status row and nothing
// else happens: no shell, nothing to the caller, the key help as it was.
TEST(SysopShellKey, WithoutANamedShellF5OnlyShowsANotice) {
  SimCall call;
  call.folder.WriteCall();
  call.SysopKeyAt(3, Key(scan::kF5)).AtTime(5, "a");
  std::string sent_before, sent_after, row_after;
  call.Run(Door([&] {
    sent_before = call.sim.line.sent();
    door::GetInput(1, 0);  // F5 comes while the door waits
    sent_after = call.sim.line.sent().substr(sent_before.size());
    row_after = call.sim.console.RowText(24);
    door::ToggleHelpPage();
  }));
  EXPECT_EQ(call.sim.dos.shells, 0);
  EXPECT_EQ(row_after.substr(0, 18), "The shell is off (") << row_after;
  // The caller got the echo of the answer and nothing of a shell.
  EXPECT_EQ(sent_after.find("Sysop"), std::string::npos) << sent_after;
  EXPECT_EQ(sent_after.find("\x1b[2J"), std::string::npos) << sent_after;
  EXPECT_EQ(call.sim.console.RowText(25),
            "  F3=Print[N]  F4=Page[N]  F5=Shell  F7=Alarm[N]  F8=Dump  F9=Display  F10=Chat ");
}

TEST(SysopShellKey, SilenceIsCountedFromTheShellsEnd) {
  SimCall call;
  call.folder.WriteCall();
  call.sim.dos.shell_named = true;
  call.sim.dos.on_shell = [&] { call.sim.clock.Advance(200); };
  call.SysopKeyAt(3, Key(scan::kF5));
  EXPECT_EQ(call.Run(Door([] { door::GetInput(0, 0); })), door::kExitNormal);
  // Back at 203 s; 240 s of silence from then (not from the question at 2 s), the pause of
  // 3 seconds and the farewell.
  EXPECT_GT(call.Elapsed(), 203 + 240);
  EXPECT_LT(call.Elapsed(), 203 + 240 + 10);
  EXPECT_TRUE(call.caller.Contains("Keyboard timeout after 4.0 minutes . . ."));
}

TEST(TimeCheck, EndsTheCallOnlyBelowTwoMinutes) {
  struct Case {
    int time_limit;
    double ends_after, ends_before;
  } cases[] = {{1, 30, 33}, {2, 60, 66}, {0, 30, 33}};
  for (const Case& c : cases) {
    SCOPED_TRACE("time limit " + std::to_string(c.time_limit));
    SimCall call;
    DoorSys door_sys;
    door_sys.time_limit = c.time_limit;
    call.folder.WriteCall(door_sys);
    bool returned = false;
    EXPECT_EQ(call.Run(Door([&] {
      door::GetInput(0, 0);
      returned = true;
    })),
              door::kExitNormal);
    EXPECT_FALSE(returned);
    EXPECT_GE(call.Elapsed(), c.ends_after);
    EXPECT_LT(call.Elapsed(), c.ends_before);
    auto sorry = call.caller.Find("Sorry, but your time has expired!");
    ASSERT_TRUE(sorry.has_value());
    EXPECT_EQ(sorry->col, (80 - 33) / 2);
    EXPECT_EQ(call.caller.Foreground(sorry->row, sorry->col), 12);
    EXPECT_NE(call.sim.line.sent().find("Sorry, but your time has expired!\a"), std::string::npos);
    EXPECT_TRUE(call.caller.Contains("Thank you for using Brawlton"));
  }
}

TEST(TimeCheck, TwoMinutesLeftKeepsTheCallAndRedrawsTheStatusRows) {
  SimCall call;
  DoorSys door_sys;
  door_sys.time_limit = 2;
  call.folder.WriteCall(door_sys);
  call.AtTime(45, "a");
  std::string time_left_field;
  int time_left = -1;
  call.Run(Door(Answers(1, [&](int) {
    time_left = door::state.time_left;
    time_left_field = call.sim.console.RowText(25).substr(70, 3);
  })));
  EXPECT_EQ(time_left, 2);
  EXPECT_EQ(time_left_field, "  2");
  EXPECT_FALSE(call.caller.Contains("Sorry"));
}

TEST(CarrierLost, TellsTheSysopWhenTheDisplayIsOnAndWritesTheDropFileBack) {
  for (std::string display : {"Y", "N"}) {
    SCOPED_TRACE("display " + display);
    SimCall call;
    DoorSys door_sys;
    door_sys.local_display = display;
    door_sys.time_limit = 30;
    call.folder.WriteCall(door_sys);
    call.SysopKeyAt(3, Key(scan::kUp));
    call.HangUpAt(5);
    EXPECT_EQ(call.Run(Door([] { door::GetInput(0, 0); })), door::kExitNormal);
    const platform::Console& local = call.sim.console;
    if (display == "Y") {
      EXPECT_EQ(local.RowText(10).substr(19, 39), "Carrier lost ... Loading The Test Board");
      EXPECT_EQ(local.At(10, 20).attr, 12);
      EXPECT_EQ(local.At(10, 35).attr, 12);  // the last dot
      EXPECT_EQ(local.At(10, 36).attr, 11);
      EXPECT_EQ(local.At(10, 58).attr, 11);
      for (int row = 1; row <= 23; ++row) {
        if (row != 10) {
          EXPECT_EQ(local.RowText(row), std::string(80, ' ')) << row;
        }
      }
    } else {
      EXPECT_TRUE(LocalScreenBlank(local));
    }
    EXPECT_FALSE(call.caller.Contains("Thank you for using"));
    EXPECT_EQ(LineOf(call.folder.ReadFile("DOOR.SYS"), 19), "35");
  }
}

}  // namespace
