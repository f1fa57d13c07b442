// The sysop's status rows 24 and 25, cell by cell: each field at its column in its colours, the
// edge cases of the node, the line, a long name, the counts and the three-column fields, the
// time bookkeeping behind them, and the key-help page that Home and F3 bring up in a call.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "support/sim_call.h"
#include "sysop_call.h"

namespace {

using namespace sysoptest;
using support::SimCall;
namespace scan = platform::scan;

// A remote caller on node 5 who logged on at 10:00 and came into the door then.
void SetCaller() {
  door::DoorState& s = door::state;
  s.local_display = -1;
  s.node_number = 5;
  s.connect_speed = "2400";
  s.local_mode = 0;
  s.error_corrected = 1;
  s.user_name = "John Smith";
  s.program_title = "Brawlton";
  s.program_version = " v1.0";
  s.logon_minute = 600;
  s.logon_time = "10:00";
  s.start_minute = 600;
  s.time_limit = 60;
  s.ansi_detected = -1;
  s.last_call_date = "12-23-93";
  s.security_level = 30;
  s.times_on = 12;
  s.uploads_total = 3;
  s.downloads_total = 4;
}

struct Case {
  std::string what;
  platform::TimeOfDay now;
  std::function<void()> change;
  std::string row24, row25, attr24;
};

const std::string kBar(78, '-');

TEST(StatusRows, EachFieldStandsAtItsColumnInItsColours) {
  const Case cases[] = {
      {"node 5, error-corrected 2400",
       {10, 7, 0, 0},
       [] {},
       Row({{1, "5 (2400E) John Smith"}, {33, "Brawlton v1.0"}, {71, "  7"}, {75, "10:00"}}),
       Row({{1, "G (12-23-93)  Sec(0)=30"},
            {27, "Times On=12  Up:Dn=3:4"},
            {60, "HOME=Help"},
            {71, " 53"},
            {75, "10:07"}}),
       "NN" + kBar},
      {"node 12, a local call",
       {10, 7, 0, 0},
       [] {
         door::state.node_number = 12;
         door::state.connect_speed = "LOCAL";
         door::state.local_mode = 1;
       },
       Row({{1, "12(LOCAL) John Smith"}, {33, "Brawlton v1.0"}, {71, "  7"}, {75, "10:00"}}),
       Row({{1, "G (12-23-93)  Sec(0)=30"},
            {27, "Times On=12  Up:Dn=3:4"},
            {60, "HOME=Help"},
            {71, " 53"},
            {75, "10:07"}}),
       "NN" + kBar},
      {"node 123 without error correction, no ANSI",
       {10, 7, 0, 0},
       [] {
         door::state.node_number = 123;
         door::state.error_corrected = 0;
         door::state.ansi_detected = 0;
       },
       Row({{1, "123(2400) John Smith"}, {33, "Brawlton v1.0"}, {71, "  7"}, {75, "10:00"}}),
       Row({{1, "A (12-23-93)  Sec(0)=30"},
            {27, "Times On=12  Up:Dn=3:4"},
            {60, "HOME=Help"},
            {71, " 53"},
            {75, "10:07"}}),
       "NNN" + std::string(77, '-')},
      {"a long name pushes the title to two columns after it",
       {10, 7, 0, 0},
       [] {
         door::state.node_number = 12;
         door::state.connect_speed = "38400";
         door::state.user_name = "Bartholomew Q. Grapplesby";  // 25 characters
       },
       Row({{1, "12(38400E) Bartholomew Q. Grapplesby"},
            {39, "Brawlton v1.0"},
            {71, "  7"},
            {75, "10:00"}}),
       Row({{1, "G (12-23-93)  Sec(0)=30"},
            {27, "Times On=12  Up:Dn=3:4"},
            {60, "HOME=Help"},
            {71, " 53"},
            {75, "10:07"}}),
       "NN" + kBar},
      {"times on 2,500 and a wide security level",
       {10, 7, 0, 0},
       [] {
         door::state.times_on = 2500;
         door::state.security_level = 1234;
         door::state.uploads_total = 120;
         door::state.downloads_total = 7;
       },
       Row({{1, "5 (2400E) John Smith"}, {33, "Brawlton v1.0"}, {71, "  7"}, {75, "10:00"}}),
       Row({{1, "G (12-23-93)  Sec(0)=1234"},
            {27, "Times On=2,500  Up:Dn=120:7"},
            {60, "HOME=Help"},
            {71, " 53"},
            {75, "10:07"}}),
       "NN" + kBar},
      {"times on 7, with a blank on each side",
       {10, 7, 0, 0},
       [] { door::state.times_on = 7; },
       Row({{1, "5 (2400E) John Smith"}, {33, "Brawlton v1.0"}, {71, "  7"}, {75, "10:00"}}),
       Row({{1, "G (12-23-93)  Sec(0)=30"},
            {27, "Times On= 7   Up:Dn=3:4"},
            {60, "HOME=Help"},
            {71, " 53"},
            {75, "10:07"}}),
       "NN" + kBar},
      {"times on 12,345 and 123",
       {10, 7, 0, 0},
       [] { door::state.times_on = 12345; },
       Row({{1, "5 (2400E) John Smith"}, {33, "Brawlton v1.0"}, {71, "  7"}, {75, "10:00"}}),
       Row({{1, "G (12-23-93)  Sec(0)=30"},
            {27, "Times On=12,345  Up:Dn=3:4"},
            {60, "HOME=Help"},
            {71, " 53"},
            {75, "10:07"}}),
       "NN" + kBar},
      {"ten minutes given, fifteen used: 55 left",
       {10, 15, 0, 0},
       [] { door::state.time_adjust = -10; },
       Row({{1, "5 (2400E) John Smith"}, {33, "Brawlton v1.0"}, {71, " 15"}, {75, "10:00"}}),
       Row({{1, "G (12-23-93)  Sec(0)=30"},
            {27, "Times On=12  Up:Dn=3:4"},
            {60, "HOME=Help"},
            {71, " 55"},
            {75, "10:15"}}),
       "NN" + kBar},
      {"time used up shows 0, never less",
       {10, 20, 0, 0},
       [] { door::state.time_limit = 5; },
       Row({{1, "5 (2400E) John Smith"}, {33, "Brawlton v1.0"}, {71, " 20"}, {75, "10:00"}}),
       Row({{1, "G (12-23-93)  Sec(0)=30"},
            {27, "Times On=12  Up:Dn=3:4"},
            {60, "HOME=Help"},
            {71, "  0"},
            {75, "10:20"}}),
       "NN" + kBar},
      {"a number wider than its field shows whole after a %",
       {10, 7, 0, 0},
       [] { door::state.time_limit = 1507; },
       Row({{1, "5 (2400E) John Smith"}, {33, "Brawlton v1.0"}, {71, "  7"}, {75, "10:00"}}),
       // "%1500" from column 71; the clock at 75 is written over its last digit.
       Row({{1, "G (12-23-93)  Sec(0)=30"},
            {27, "Times On=12  Up:Dn=3:4"},
            {60, "HOME=Help"},
            {71, "%150"},
            {75, "10:07"}}),
       "NN" + kBar},
      {"over midnight the minutes go on counting",
       {0, 10, 0, 0},
       [] {
         door::state.logon_minute = 23 * 60 + 40;
         door::state.logon_time = "23:40";
         door::state.start_minute = 23 * 60 + 50;
       },
       Row({{1, "5 (2400E) John Smith"}, {33, "Brawlton v1.0"}, {71, " 30"}, {75, "23:40"}}),
       Row({{1, "G (12-23-93)  Sec(0)=30"},
            {27, "Times On=12  Up:Dn=3:4"},
            {60, "HOME=Help"},
            {71, " 40"},
            {75, "00:10"}}),
       "NN" + kBar},
      {"a PCBoard call shows the sysop's next flag blinking",
       {10, 7, 0, 0},
       [] {
         door::state.pcboard_format = 1;
         door::state.sysop_next.assign(1, 'X');  // g++ 12 warns falsely on = "X" at -O2
       },
       Row({{1, "5 (2400E) John Smith"}, {33, "Brawlton v1.0"}, {71, "  7X10:00"}}),
       Row({{1, "G (12-23-93)  Sec(0)=30"},
            {27, "Times On=12  Up:Dn=3:4"},
            {60, "HOME=Help"},
            {71, " 53"},
            {75, "10:07"}}),
       "NN" + std::string(71, '-') + "B" + std::string(6, '-')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    platform::sim::SimPlatform sim({1993, 12, 24}, c.now);
    door::ResetDoor(sim.io(), "");
    SetCaller();
    c.change();
    door::ClearScreen();
    StatusRows rows = Rows(sim.console);
    EXPECT_EQ(rows.text24, c.row24);
    EXPECT_EQ(rows.text25, c.row25);
    EXPECT_EQ(rows.attr24, c.attr24);
    EXPECT_EQ(rows.attr25, std::string(80, '-'));
    // The kit's cursor is where it was, and the text area is the mirrored rows again.
    EXPECT_EQ(sim.console.cursor_row(), 1);
    EXPECT_EQ(sim.console.cursor_col(), 1);
    EXPECT_EQ(sim.console.window_bottom(), 23);
  }
}

TEST(StatusRows, UpdateKeepsTheBookkeepingWithTheDisplayOff) {
  platform::sim::SimPlatform sim({1993, 12, 24}, {10, 15, 0, 0});
  door::ResetDoor(sim.io(), "");
  SetCaller();
  door::state.local_display = 0;
  door::state.time_adjust = -10;
  door::UpdateStatus();
  EXPECT_EQ(door::state.minutes_in_door, 15);
  EXPECT_EQ(door::state.minutes_online, 15);
  EXPECT_EQ(door::state.time_left, 55);
  EXPECT_TRUE(LocalScreenBlank(sim.console));
}

TEST(StatusRows, UpdateDrawsOverTheCursorWithoutMovingIt) {
  platform::sim::SimPlatform sim({1993, 12, 24}, {10, 7, 0, 0});
  door::ResetDoor(sim.io(), "");
  SetCaller();
  door::ClearScreen();
  door::state.cursor_row = 12;
  door::state.cursor_col = 40;
  sim.console.Locate(12, 40);
  door::UpdateStatus();
  EXPECT_EQ(sim.console.RowText(24).substr(0, 20), "5 (2400E) John Smith");
  EXPECT_EQ(sim.console.cursor_row(), 12);
  EXPECT_EQ(sim.console.cursor_col(), 40);
  EXPECT_EQ(sim.console.attribute(), 0x07);
}

// In a call: Home shows the key help, Home again the status page; F3 while the key help is
// shown draws it again with the new mark; the next update goes back to the status page.
TEST(StatusRowsInACall, HomeTogglesTheKeyHelpAndF3RedrawsItWithTheNewMark) {
  SimCall call;
  call.folder.WriteCall();
  call.AtTime(3, "a");
  call.SysopKeyAt(4, Key(scan::kHome)).AtTime(4.5, "a");
  call.SysopKeyAt(5, Key(scan::kHome)).AtTime(5.5, "a");
  call.SysopKeyAt(6, Key(scan::kHome)).AtTime(6.5, "a");
  call.SysopKeyAt(7, Key(scan::kF3)).AtTime(7.5, "a");
  call.SysopKeyAt(8, Key(scan::kUp)).AtTime(8.5, "a");
  std::vector<StatusRows> seen;
  std::vector<int> help_shown;
  call.Run(Door(Answers(6, [&](int) {
    seen.push_back(Rows(call.sim.console));
    help_shown.push_back(door::state.help_page_shown);
  })));
  ASSERT_EQ(seen.size(), 6u);
  // (The first answer still shows "A": the rows were drawn before the ANSI reply came.)
  const StatusRows& status = seen[2];
  EXPECT_EQ(status.text25.substr(59, 9), "HOME=Help");
  EXPECT_EQ(status.text25[0], 'G');
  EXPECT_EQ(status.attr24, "NN" + kBar);
  const std::string help24 =
      Row({{1, "1 "},
           {3,
            " \x18 = Add Time     \x19 = Subtract Time     \x1A = Add Level     \x1B = "
            "Subtract Level "}});
  const std::string help25 =
      Row({{1, "  F3=Print[N]  F4=Page[N]  F5=Shell  F7=Alarm[N]  F8=Dump  F9=Display  F10=Chat"}});
  EXPECT_EQ(help_shown, (std::vector<int>{0, 1, 0, 1, 1, 0}));
  EXPECT_EQ(seen[1].text24, help24);
  EXPECT_EQ(seen[1].text25, help25);
  EXPECT_EQ(seen[1].attr24, "NN" + kBar);
  EXPECT_EQ(seen[1].attr25, std::string(80, '-'));
  // Back to the status page with no trace of the key help.
  EXPECT_EQ(status.text24,
            Row({{1, "1 (38400E) John Smith"}, {33, "Brawlton v1.0"}, {71, "  0"}, {75, "10:00"}}));
  EXPECT_EQ(seen[3], seen[1]);
  std::string marked = help25;
  marked[11] = 'Y';
  EXPECT_EQ(seen[4].text24, help24);
  EXPECT_EQ(seen[4].text25, marked);
  // An update with the key help shown (here by an arrow key) blanks it first.
  EXPECT_EQ(seen[5].text24, status.text24);
  EXPECT_EQ(seen[5].text25.substr(0, 70), status.text25.substr(0, 70));
  EXPECT_EQ(seen[5].text25.substr(70, 3), " 65");
}

}  // namespace
