// Starting and ending a call in virtual time: StartDoor's refusals and their screens, the ANSI
// query and its two-second window, the time limit, a call over midnight, and the farewell.
#include <gtest/gtest.h>

#include <algorithm>

#include "door/vantry/vantry.h"
#include "support/sim_call.h"

namespace {

using support::DoorSys;
using support::SimCall;

// The kit's own start and end of a call, with one question between them.
void KitCall() {
  door::state.program_title = "Brawlton";
  door::state.door_id = "BRT1";
  door::state.inactivity_limit = 240;
  door::StartDoor();
  door::DetectAnsi();
  door::Print("Ready? ", {.foreground = 14, .row = 5, .column = 10});
  door::GetInput(1, 0);
  door::EndCall("Y");
}

bool LocalScreenHas(const SimCall& call, const std::string& text) {
  for (int row = 1; row <= 25; ++row) {
    if (call.sim.console.RowText(row).find(text) != std::string::npos) return true;
  }
  return false;
}

TEST(Startup, OldDosIsRefusedWithoutFarewellAndWithoutADropFile) {
  SimCall call;
  call.folder.WriteCall();
  call.sim.dos.major_version = 2;
  EXPECT_EQ(call.Run(KitCall), door::kExitNormal);
  EXPECT_TRUE(LocalScreenHas(call, "This program requires the use of DOS 3.x and above!!"));
  // EndCall ran before any drop file was read: nothing to write back, and it says so.
  EXPECT_TRUE(LocalScreenHas(call, "Error writing "));
  EXPECT_GE(call.sim.dos.bells, 2);
  EXPECT_GE(call.Elapsed(), 5.0);
  EXPECT_TRUE(call.sim.line.sent().empty());
  EXPECT_EQ(call.sim.line.open_count(), 0);
}

TEST(Startup, BlankCommandLineCountsAsEmpty) {
  SimCall call;
  EXPECT_EQ(call.Run(KitCall, "   "), door::kExitNoStart);
  EXPECT_EQ(call.sim.console.RowText(20).substr(19, 41),
            "No Configuration file has been specified!");
  EXPECT_EQ(call.sim.console.At(8, 18).attr & 0x0F, 12);
  EXPECT_FALSE(call.folder.Exists("VANTRY.ERR"));
}

TEST(Startup, ConfigurationFaultsAreReportedAndLogged) {
  struct Case {
    const char* config;  // nullptr: no configuration file
    const char* text;
    const char* log_start;
  } cases[] = {
      {nullptr, "File not found", "Vantry: ERROR #  53  in Line"},
      {"DOOR.SYS\r\nBoard\r\nSam\r\n", "Input Past End", "Vantry: ERROR #  62  in Line"},
  };
  for (const Case& c : cases) {
    SimCall call;
    if (c.config != nullptr) call.folder.WriteFile(support::kConfigName, c.config);
    EXPECT_EQ(call.Run(KitCall), door::kExitError);
    EXPECT_TRUE(LocalScreenHas(call, c.text)) << c.text;
    EXPECT_TRUE(LocalScreenHas(call, "  Aborting.......")) << c.text;
    std::string log = call.folder.ReadFile("VANTRY.ERR");
    EXPECT_EQ(log.rfind(c.log_start, 0), 0u) << log;
    EXPECT_NE(log.find(" ON 12-24-1993 AT 10:00:"), std::string::npos) << log;
    EXPECT_EQ(log.substr(log.size() - 2), "\r\n");
    EXPECT_TRUE(call.sim.line.sent().empty());
  }
}

TEST(Startup, UnknownDropFileNameIsAConfigurationError) {
  SimCall call;
  call.folder.WriteConfig("C:\\DORINFO\\X.DEF");
  EXPECT_EQ(call.Run(KitCall), door::kExitNoStart);
  EXPECT_TRUE(LocalScreenHas(call, "Configuration error!  You must specify the path to one of"));
  EXPECT_FALSE(call.folder.Exists("VANTRY.ERR"));
}

TEST(Startup, AnsiReplyLaterThanTwoSecondsMeansPlainText) {
  for (double delay : {0.5, 2.5}) {
    SimCall call;
    call.folder.WriteCall();
    call.ansi_reply_delay = delay;
    call.When("Ready? ", "y");
    EXPECT_EQ(call.Run(KitCall), door::kExitNormal);
    EXPECT_EQ(door::state.ansi_detected, delay < 2 ? -1 : 0) << delay;
  }
}

TEST(Startup, LocalCallNeverTouchesTheLineAndAlwaysHasAnsi) {
  SimCall call;
  call.folder.WriteConfig();
  call.folder.WriteDoorSys(DoorSys::Local());
  call.SysopKeyAt(1, platform::PcKey{'y', 0, 0});
  EXPECT_EQ(call.Run(KitCall), door::kExitNormal);
  EXPECT_EQ(door::state.ansi_detected, -1);
  EXPECT_EQ(call.sim.line.open_count(), 0);
  EXPECT_TRUE(call.sim.line.sent().empty());
  EXPECT_TRUE(LocalScreenHas(call, "Thank you for using Brawlton"));
}

TEST(TimeLimit, TwoMinutesLeftKeepsTheCallAndOneEndsIt) {
  for (int minutes : {2, 1}) {
    SimCall call;
    DoorSys door_sys;
    door_sys.time_limit = minutes;
    call.folder.WriteCall(door_sys);
    call.AtTime(40, "y");
    int code = call.Run(KitCall);
    EXPECT_EQ(code, door::kExitNormal);
    bool expired = call.caller.Contains("Sorry, but your time has expired!");
    EXPECT_EQ(expired, minutes == 1) << minutes;
    if (expired) {
      EXPECT_NEAR(call.Elapsed(), 32, 2.5);  // the first time check, 30 s after the start
      EXPECT_TRUE(call.caller.Contains("Thank you for using"));
    }
  }
}

TEST(TimeLimit, MidnightDuringTheCallKeepsCountingMinutes) {
  SimCall call({1993, 12, 24}, {23, 58, 0, 0});
  DoorSys door_sys;
  door_sys.time_limit = 60;
  door_sys.logon_time = "23:50";
  call.folder.WriteCall(door_sys);
  // The answer comes at 00:01:50; the last time check ran at 00:01:30.
  call.AtTime(230, "y");
  EXPECT_EQ(call.Run(KitCall), door::kExitNormal);
  EXPECT_EQ(door::state.minutes_in_door, 3);
  EXPECT_EQ(door::state.minutes_online, 11);
  EXPECT_EQ(door::state.time_left, 57);
  // DOOR.SYS line 19 hands the BBS the minutes left.
  std::string door_sys_text = call.folder.ReadFile("DOOR.SYS");
  std::vector<std::string> lines;
  for (std::size_t at = 0, end; (end = door_sys_text.find("\r\n", at)) != std::string::npos;
       at = end + 2) {
    lines.push_back(door_sys_text.substr(at, end - at));
  }
  ASSERT_EQ(lines.size(), 52u);
  EXPECT_EQ(lines[18], "57");
}

TEST(EndCall, FarewellNamesTheProgramAndTheBoard) {
  SimCall call;
  call.folder.WriteCall();
  call.When("Ready? ", "y");
  EXPECT_EQ(call.Run(KitCall), door::kExitNormal);
  const std::string& sent = call.sim.line.sent();
  EXPECT_NE(sent.find("Thank you for using \x1b[1;31;40mBrawlton\x1b[0m"), std::string::npos);
  EXPECT_NE(sent.find("Please wait while \x1b[1;35;40mThe Test Board\x1b[0m"), std::string::npos);
  EXPECT_EQ(call.sim.line.close_count(), 1);
}

}  // namespace

namespace {

TEST(CarrierLost, DuringOutputTheCallEndsAtTheNextCheckPointWithTheWriteBack) {
  SimCall call;
  call.folder.WriteCall();
  call.folder.WriteFile("DOOR.SYS.before", call.folder.ReadFile("DOOR.SYS"));
  int printed = 0;
  EXPECT_EQ(call.Run([&] {
    door::StartDoor();
    for (printed = 1; printed <= 100; ++printed) {
      door::Print("line " + std::to_string(printed), {.foreground = 15, .line_end = true});
      if (printed == 50) call.sim.line.HangUpAt();
    }
    door::EndCall("Y");
  }),
            door::kExitNormal);
  EXPECT_EQ(printed, 51);  // the next Print's first check point ended the call
  EXPECT_NE(call.sim.line.sent().find("line 50"), std::string::npos);
  EXPECT_EQ(call.sim.line.sent().find("line 51"), std::string::npos);
  EXPECT_EQ(call.sim.line.sent().find("Thank you"), std::string::npos);
  EXPECT_NE(call.folder.ReadFile("DOOR.SYS"), call.folder.ReadFile("DOOR.SYS.before"));
}

}  // namespace
