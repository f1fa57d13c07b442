// The DOOR32.SYS reader: its 11 lines as Linux and DOS BBSes write them (telnet, serial and
// local calls), the emulation line as the colour flag, the fields the format lacks, short
// files, and a call's end that hands nothing back for it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "door/getsys/getsys.h"
#include "door/getsys/readers.h"
#include "door/putsys/putsys.h"
#include "door/vantry/kit.h"
#include "door/vantry/state.h"
#include "tests/unit/dropfile_fixture.h"

namespace {

using door::Door32Connection;
using door::state;
using droptest::DropFileTest;

// The 11 lines of a DOOR32.SYS, LF-ended as a Linux BBS writes them.
std::string Door32(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

std::vector<std::string> TelnetLines() {
  return {"2",  "7", "115200", "Synchronet 3.19c", "42", "Wade Boggs", "The Hammer", "60",
          "45", "1", "2"};
}

TEST_F(DropFileTest, Door32SysOfATelnetCallFromALinuxBbs) {
  sim_.clock.Set(21 * 3600 + 5 * 60 + 12);
  CopyFixture("door32_telnet.sys", "door32.sys");
  UseDropFile("door32.sys");
  door::ReadDoor32Sys();
  EXPECT_EQ(state.door32_format, 1);
  EXPECT_EQ(state.doorsys_format, 0);
  EXPECT_EQ(door::Door32Handle().comm_type, Door32Connection::kTelnet);
  EXPECT_EQ(door::Door32Handle().handle, 7);
  EXPECT_EQ(state.com_port_text, "7");
  EXPECT_EQ(state.com_port, 1);
  EXPECT_EQ(state.connect_speed, "115200");
  EXPECT_EQ(state.locked_speed, "115200");
  EXPECT_EQ(state.user_record, 42);
  EXPECT_EQ(state.sysop_is_user, 0);
  EXPECT_EQ(state.user_name, "Wade Boggs");  // the real name, not the alias
  EXPECT_EQ(state.security_level, 60);
  EXPECT_EQ(state.time_limit, 45);
  EXPECT_EQ(state.graphics_text, "1");
  EXPECT_EQ(state.colour_allowed, -1);
  EXPECT_EQ(state.node_number, 2);
  EXPECT_EQ(state.local_display, -1);
  EXPECT_EQ(state.logon_time, "21:05");
  EXPECT_EQ(state.logon_minute, 21 * 60 + 5);
  EXPECT_EQ(state.times_on, 1);
  EXPECT_EQ(state.last_call_date, "01-01-80");
}

// Every DOOR32.SYS call is remote: Linux BBSes write comm type 0 for callers on standard I/O
// and on sockets alike. The type is kept as read for the line rule.
TEST_F(DropFileTest, Door32SysCallsAreRemoteWhateverTheCommType) {
  struct Case {
    std::string comm_type;
    std::int16_t connection;
    const char* connect_speed;
    std::int16_t com_port;
  };
  const Case cases[] = {
      {"0", Door32Connection::kLocal, "115200", 1},
      {"1", Door32Connection::kSerial, "115200", 1},
      {" 2 ", Door32Connection::kTelnet, "115200", 1},
      {"3", -1, "115200", 1},
      {"", -1, "115200", 1},
      {"telnet", -1, "115200", 1},
  };
  for (const Case& c : cases) {
    door::ResetDoor(sim_.io(), "");
    std::vector<std::string> lines = TelnetLines();
    lines[0] = c.comm_type;
    WriteFile("DOOR32.SYS", Door32(lines));
    UseDropFile("DOOR32.SYS");
    door::ReadDoor32Sys();
    SCOPED_TRACE("comm type [" + c.comm_type + "]");
    EXPECT_EQ(door::Door32Handle().comm_type, c.connection);
    EXPECT_EQ(state.connect_speed, c.connect_speed);
    EXPECT_EQ(state.com_port, c.com_port);
  }
}

TEST_F(DropFileTest, Door32SysOfASysopAtTheConsoleIsStillARemoteCall) {
  CopyFixture("door32_local.sys", "door32.sys");
  UseDropFile("door32.sys");
  door::ReadDoor32Sys();
  EXPECT_EQ(state.connect_speed, "0");
  EXPECT_EQ(state.com_port, 1);
  EXPECT_EQ(state.user_name, "Bob Sysop");
  EXPECT_EQ(state.user_record, 1);
  EXPECT_EQ(state.sysop_is_user, 1);
  EXPECT_EQ(state.security_level, 255);
  EXPECT_EQ(state.time_limit, 1440);
  EXPECT_EQ(state.colour_allowed, 0);  // emulation 0: plain ASCII
  EXPECT_EQ(state.node_number, 1);
}

// Some BBSes write the time left in seconds: more than a day is held at a day.
TEST_F(DropFileTest, Door32SysTimeLeftIsHeldAtADay) {
  const std::pair<const char*, std::int16_t> cases[] = {
      {"45", 45}, {"1440", 1440}, {"1441", 1440}, {"2880", 1440}, {"99999", 1440}, {"-5", -5},
  };
  for (const auto& [minutes, limit] : cases) {
    door::ResetDoor(sim_.io(), "");
    std::vector<std::string> lines = TelnetLines();
    lines[8] = minutes;
    WriteFile("door32.sys", Door32(lines));
    UseDropFile("door32.sys");
    door::ReadDoor32Sys();
    EXPECT_EQ(state.time_limit, limit) << "line 9 [" << minutes << "]";
  }
}

TEST_F(DropFileTest, Door32SysEmulationLineIsTheColourFlag) {
  const std::pair<const char*, std::int16_t> cases[] = {
      {"0", 0}, {"1", -1}, {"2", -1}, {"3", -1}, {"4", -1}, {"", 0}, {"ANSI", 0},
  };
  for (const auto& [emulation, colour] : cases) {
    door::ResetDoor(sim_.io(), "");
    std::vector<std::string> lines = TelnetLines();
    lines[9] = emulation;
    WriteFile("door32.sys", Door32(lines));
    UseDropFile("door32.sys");
    door::ReadDoor32Sys();
    EXPECT_EQ(state.colour_allowed, colour) << "emulation [" << emulation << "]";
  }
}

TEST_F(DropFileTest, Door32SysWithoutARealNameUsesTheAlias) {
  std::vector<std::string> lines = TelnetLines();
  lines[5] = "   ";
  WriteFile("door32.sys", Door32(lines));
  UseDropFile("door32.sys");
  door::ReadDoor32Sys();
  EXPECT_EQ(state.user_name, "The Hammer");
}

TEST_F(DropFileTest, Door32SysShortFiles) {
  std::vector<std::string> lines = TelnetLines();
  lines.pop_back();  // 10 lines: no node number
  WriteFile("door32.sys", Door32(lines));
  UseDropFile("door32.sys");
  try {
    door::ReadDoor32Sys();
    ADD_FAILURE() << "no fault";
  } catch (const door::RuntimeFault& fault) {
    EXPECT_EQ(fault.error_number, 62);  // Input Past End
  }

  WriteFile("door32.sys", "2\n7\n38400\n");  // under 12 bytes: no drop file at all
  try {
    door::ReadDoor32Sys();
    ADD_FAILURE() << "not refused";
  } catch (const door::DropFileRefused& refused) {
    EXPECT_EQ(refused.text, "Error reading " + state.drop_file_path);
  }
}

TEST_F(DropFileTest, Door32SysIsChosenByNameAndNothingIsWrittenBack) {
  CopyFixture("door32_telnet.sys", "door32.sys");
  UseDropFile("door32.sys");
  door::ReadDropFile();
  EXPECT_EQ(state.door32_format, 1);
  EXPECT_EQ(state.user_name, "Wade Boggs");
  const std::string before = ReadFile("door32.sys");
  door::WriteBackDropFile();
  EXPECT_EQ(ReadFile("door32.sys"), before);
  EXPECT_EQ(sim_.dos.bells, 0);
  for (int row = 1; row <= platform::kScreenRows; ++row) {
    EXPECT_EQ(sim_.console.RowText(row).find("Error writing"), std::string::npos) << row;
  }
  EXPECT_FALSE(std::filesystem::exists(Path("VANTRY.ERR")));
}

}  // namespace
