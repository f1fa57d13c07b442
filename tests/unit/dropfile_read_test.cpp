// The drop-file readers: the choice of the reader by the configured path, every format's fields
// from files as BBSes write them (DOS and Linux line ends, PCBoard records built byte by byte),
// the refusals and faults of bad files, and the frame that shows them on the local screen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "door/getsys/getsys.h"
#include "door/getsys/readers.h"
#include "door/vantry/kit.h"
#include "door/vantry/state.h"
#include "tests/unit/dropfile_fixture.h"
#include "text/ascii.h"

namespace {

using door::DropFormat;
using door::state;
using droptest::DropFileTest;
using droptest::Record;

std::int16_t FaultOf(void (*reader)()) {
  try {
    reader();
  } catch (const door::RuntimeFault& fault) {
    return fault.error_number;
  }
  ADD_FAILURE() << "no fault";
  return 0;
}

TEST(ChooseDropFile, TheEndOfThePathDecides) {
  struct Case {
    const char* path;
    DropFormat format;
  };
  const Case cases[] = {
      {"C:\\PCB\\PCBOARD.SYS", DropFormat::kPcboardSys},
      {"C:\\PCB\\XPCBOARD.SYS", DropFormat::kPcboardSys},
      {"C:\\PCB\\USERS.SYS", DropFormat::kUsersSys},
      {"DOOR.SYS", DropFormat::kDoorSys},
      {"E:\\BBS\\MYDOOR.SYS", DropFormat::kDoorSys},
      {"/HOME/BBS/NODE1/DOOR.SYS", DropFormat::kDoorSys},
      {"C:\\WILDCAT\\CALLINFO.BBS", DropFormat::kCallinfoBbs},
      {"E:\\BBS\\DORINFO3.DEF", DropFormat::kDorinfoDef},
      {"DORINFO1.DEF", DropFormat::kDorinfoDef},
      {"C:\\DORINFO\\X.DEF", DropFormat::kNone},
      {"C:\\BBS\\DOOR32.SYS", DropFormat::kDoor32Sys},
      {"/SBBS/NODE2/XDOOR32.SYS", DropFormat::kDoor32Sys},
      {"C:\\BBS\\DOOR32.SYS.BAK", DropFormat::kNone},
      {"C:\\BBS\\DOOR.SYS.BAK", DropFormat::kNone},
      {"door.sys", DropFormat::kNone},  // the kit upper-cases the path before choosing
      {"", DropFormat::kNone},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(door::ChooseDropFile(c.path), c.format) << c.path;
  }
}

// DOOR.SYS

TEST_F(DropFileTest, DoorSysFromALinuxBbsWithLfLines) {
  CopyFixture("door_lf.sys", "door.sys");
  UseDropFile("door.sys");
  door::ReadDoorSys();
  EXPECT_EQ(state.doorsys_format, 1);
  EXPECT_EQ(state.pcboard_format, 0);
  EXPECT_EQ(state.com_port_text, "COM1:");
  EXPECT_EQ(state.com_port, 1);
  EXPECT_EQ(state.connect_speed, "38400");
  EXPECT_EQ(state.node_number, 2);
  EXPECT_EQ(state.locked_speed, "38400");
  EXPECT_EQ(state.local_display, -1);
  EXPECT_EQ(state.printer_on, 0);
  EXPECT_EQ(state.page_bell, -1);
  EXPECT_EQ(state.caller_alarm, 0);
  EXPECT_EQ(state.user_name, "Wade Boggs");
  EXPECT_EQ(state.caller_city, "Linuxville, OR");
  EXPECT_EQ(state.home_phone, "503-555-0100");
  EXPECT_EQ(state.data_phone, "503-555-0199");
  EXPECT_EQ(state.password, "HUNTER2");
  EXPECT_EQ(state.security_level, 110);
  EXPECT_EQ(state.times_on, 57);
  EXPECT_EQ(state.last_call_date, "12-24-93");
  EXPECT_EQ(state.time_limit, 90);
  EXPECT_EQ(state.graphics_text, "GR");
  EXPECT_EQ(state.colour_allowed, -1);
  EXPECT_EQ(state.page_length, 24);
  EXPECT_EQ(state.expert_mode, "N");
  EXPECT_EQ(state.expiration_date, "12/31/99");
  EXPECT_EQ(state.user_record, 1);
  EXPECT_EQ(state.sysop_is_user, 1);
  EXPECT_EQ(state.protocol, "Z");
  EXPECT_EQ(state.uploads_total, 12);
  EXPECT_EQ(state.downloads_total, 345);
  EXPECT_DOUBLE_EQ(state.daily_k_total, 12.5);
  EXPECT_DOUBLE_EQ(state.daily_k_limit, 2048);
  EXPECT_EQ(state.error_corrected, 1);
  EXPECT_EQ(state.network_text, "N");
  EXPECT_EQ(state.network_flag, 0);
  EXPECT_EQ(state.last_scan_date, "12/20/93");
  EXPECT_EQ(state.logon_time, "10:15");
  EXPECT_EQ(state.logon_minute, 615);
  EXPECT_EQ(state.files_today, 3);
  EXPECT_EQ(state.user_comment, "Likes wrestling");
  // Kept lines are held trimmed, the numbers among them as numbers (16-bit ones held there).
  EXPECT_EQ(state.kept_lines[3], "8");
  EXPECT_EQ(state.kept_lines[24], "7");
  EXPECT_EQ(state.kept_lines[37], "00:00");
  EXPECT_EQ(state.kept_lines[46], "32767");
  EXPECT_EQ(state.kept_lines[48], "2048.5");
  EXPECT_EQ(state.kept_lines[52], "5");
}

TEST_F(DropFileTest, DoorSysFromADosBbsWithCrLfLines) {
  CopyFixture("door_crlf.sys", "DOOR.SYS");
  UseDropFile("DOOR.SYS");
  door::ReadDoorSys();
  EXPECT_EQ(state.com_port, 2);
  EXPECT_EQ(state.connect_speed, "2400");
  EXPECT_EQ(state.user_name, "JOHN DOE");
  EXPECT_EQ(state.colour_allowed, 0);
  EXPECT_EQ(state.sysop_is_user, 0);
  EXPECT_EQ(state.network_flag, 1);
  EXPECT_EQ(state.error_corrected, 0);
  EXPECT_EQ(state.logon_minute, 23 * 60 + 59);
  EXPECT_EQ(state.user_comment, "");
  EXPECT_EQ(state.kept_lines[33], "C:\\BBS\\MAIN\\");
}

TEST_F(DropFileTest, DoorSysPortLineDecidesLocalOrRemote) {
  struct Case {
    const char* line;
    std::int16_t port;
    const char* speed;
  };
  // Only the console port COM0 is a local call; COM1 without its colon is how a Linux BBS
  // names a telnet caller, and any port the door does not know is a remote caller on standard
  // input and output (port 0).
  const Case cases[] = {
      {"COM1:", 1, "38400"}, {"COM4:", 4, "38400"},  {"  COM3:  ", 3, "38400"},
      {"COM0:", 0, "LOCAL"}, {"COM0", 0, "LOCAL"},   {"com0:", 0, "LOCAL"},
      {"COM1", 1, "38400"},  {"COM4", 4, "38400"},   {"COM5:", 0, "38400"},
      {"COM5", 0, "38400"},  {"COM10:", 0, "38400"}, {"COM0:X", 0, "38400"},
      {"LOCAL", 0, "38400"}, {"", 0, "38400"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> lines = Lines(Fixture("door_lf.sys"));
    lines[0] = c.line;
    WriteFile("door.sys", CrLf(lines));
    UseDropFile("door.sys");
    door::ReadDoorSys();
    EXPECT_EQ(state.com_port, c.port) << c.line;
    EXPECT_EQ(state.connect_speed, c.speed) << c.line;
  }
}

TEST_F(DropFileTest, DoorSysNumbersAreHeldToTheirFields) {
  struct Case {
    const char* times_on;  // line 16, a 16-bit field
    std::int16_t expected;
  };
  const Case cases[] = {{"99999", 32767}, {"-40000", -32768}, {"2.5", 2}, {"3.5", 4},
                        {"12 calls", 12}, {"none", 0},        {"", 0}};
  for (const Case& c : cases) {
    std::vector<std::string> lines = Lines(Fixture("door_lf.sys"));
    lines[15] = c.times_on;
    lines[14] = "100000";  // security level, 32 bits
    WriteFile("door.sys", CrLf(lines));
    UseDropFile("door.sys");
    door::ReadDoorSys();
    EXPECT_EQ(state.times_on, c.expected) << c.times_on;
    EXPECT_EQ(state.security_level, 100000);
  }
}

TEST_F(DropFileTest, DoorSysOddShortLinesStayInsideTheirText) {
  std::vector<std::string> lines = Lines(Fixture("door_lf.sys"));
  lines[16] = "1";  // last call date
  lines[43] = "7";  // logon time
  WriteFile("door.sys", CrLf(lines));
  UseDropFile("door.sys");
  door::ReadDoorSys();
  EXPECT_EQ(state.last_call_date, "1");  // no date of the MM/DD/YY form: taken as it stands
  EXPECT_EQ(state.logon_minute, 7 * 60 + 7);
}

TEST_F(DropFileTest, DoorSysWithTooFewLinesIsInputPastEnd) {
  std::vector<std::string> lines = Lines(Fixture("door_lf.sys"));
  std::vector<std::string> first51(lines.begin(), lines.begin() + 51);
  WriteFile("door.sys", CrLf(first51));
  UseDropFile("door.sys");
  EXPECT_EQ(FaultOf(door::ReadDoorSys), 62);
  // The old 31-line form lacks the lines the write-back needs.
  std::vector<std::string> first31(lines.begin(), lines.begin() + 31);
  WriteFile("door.sys", CrLf(first31));
  EXPECT_EQ(FaultOf(door::ReadDoorSys), 62);
}

TEST_F(DropFileTest, MissingDropFileOrFolderIsAFileFault) {
  UseDropFile("door.sys");
  EXPECT_EQ(FaultOf(door::ReadDoorSys), 53);
  UseDropFile("node1/door.sys");
  EXPECT_EQ(FaultOf(door::ReadDoorSys), 76);
  UseDropFile("callinfo.bbs");
  EXPECT_EQ(FaultOf(door::ReadCallinfoBbs), 53);
  UseDropFile("pcboard.sys");
  EXPECT_EQ(FaultOf(door::ReadPcboardSys), 53);
}

TEST_F(DropFileTest, TooShortTextDropFilesAreRefused) {
  struct Case {
    const char* name;
    void (*reader)();
    std::uint8_t attribute;
    double seconds;
  };
  const Case cases[] = {
      {"door.sys", door::ReadDoorSys, 15, 3},
      {"callinfo.bbs", door::ReadCallinfoBbs, 12, 3},
      {"dorinfo1.def", door::ReadDorinfoDef, 12, 3},
  };
  for (const Case& c : cases) {
    WriteFile(c.name, "COM1:\r\n24\r\n");  // 11 bytes
    UseDropFile(c.name);
    try {
      c.reader();
      ADD_FAILURE() << c.name << " was not refused";
    } catch (const door::DropFileRefused& refused) {
      EXPECT_EQ(refused.text, "Error reading " + text::UpperCase(Path(c.name)));
      EXPECT_EQ(refused.attribute, c.attribute) << c.name;
      EXPECT_EQ(refused.seconds, c.seconds) << c.name;
    }
  }
}

// CALLINFO.BBS

TEST_F(DropFileTest, CallinfoBbsFields) {
  CopyFixture("callinfo.bbs", "callinfo.bbs");
  UseDropFile("callinfo.bbs");
  door::ReadCallinfoBbs();
  EXPECT_EQ(state.callinfo_format, 1);
  EXPECT_EQ(state.user_name, "JOHN SMITH");
  EXPECT_EQ(state.connect_speed, "5");  // no code of the table: kept as it stands
  EXPECT_EQ(state.caller_city, "SPRINGFIELD, IL");
  EXPECT_EQ(state.security_level, 100);
  EXPECT_EQ(state.time_limit, 60);
  EXPECT_EQ(state.colour_allowed, -1);
  EXPECT_EQ(state.password, "SECRET");
  EXPECT_EQ(state.user_record, 5);
  EXPECT_EQ(state.minutes_online, 12);
  EXPECT_EQ(state.logon_time, "10:15");
  EXPECT_EQ(state.logon_minute, 615);
  EXPECT_EQ(state.files_today, 3);
  EXPECT_DOUBLE_EQ(state.daily_k_limit, 1024);
  EXPECT_DOUBLE_EQ(state.daily_k_total, 120);
  EXPECT_EQ(state.home_phone, "555-123-4567");
  EXPECT_EQ(state.last_call_date, "12-20-93");
  EXPECT_EQ(state.kept_lines[18], "12/20/93 09:30");
  EXPECT_EQ(state.expert_mode, "N");
  EXPECT_EQ(state.protocol, "Z");
  EXPECT_EQ(state.last_scan_date, "12/20/93");
  EXPECT_EQ(state.times_on, 42);
  EXPECT_EQ(state.page_length, 24);
  EXPECT_EQ(state.uploads_total, 12);
  EXPECT_EQ(state.downloads_total, 34);
  EXPECT_EQ(state.com_port_text, "COM1");
  EXPECT_EQ(state.com_port, 1);
  EXPECT_EQ(state.local_display, -1);
  EXPECT_EQ(state.node_number, 1);
}

TEST_F(DropFileTest, CallinfoBbsSpeedAndPortLines) {
  struct Case {
    const char* speed_code;  // line 2
    const char* call;        // line 28
    const char* port;        // line 29
    const char* speed;
    std::int16_t com_port;
  };
  // A local call says "LOCAL" on line 28 and the console port COM0 on line 29; anything
  // else is remote, on standard input and output when the port is not one the door knows.
  const Case cases[] = {
      {"0", "REMOTE", "COM1", "2400", 1},    {"1", "REMOTE", "COM2:", "300", 2},
      {"2", "REMOTE", "COM3", "1200", 3},    {"3", "REMOTE", "COM4:", "9600", 4},
      {"4", "REMOTE", "COM1", "4", 1},       {"5", "LOCAL", "COM0", "LOCAL", 0},
      {"5", " local ", "COM0:", "LOCAL", 0}, {"0", " local ", "COM1", "2400", 1},
      {"0", "REMOTE", "COM0", "2400", 0},    {"0", "LOCAL", "", "2400", 0},
      {"0", "REMOTE", "COM7", "2400", 0},    {"LOCAL", "REMOTE", "COM1", "REMOTE", 1},
  };
  for (const Case& c : cases) {
    std::vector<std::string> lines = Lines(Fixture("callinfo.bbs"));
    lines[1] = c.speed_code;
    lines[27] = c.call;
    lines[28] = c.port;
    WriteFile("callinfo.bbs", CrLf(lines));
    UseDropFile("callinfo.bbs");
    door::ReadCallinfoBbs();
    EXPECT_EQ(state.connect_speed, c.speed) << c.speed_code << " " << c.call << " " << c.port;
    EXPECT_EQ(state.com_port, c.com_port) << c.port;
  }
}

// Line 11: "HH:MM", or "HH:MM" and the date as Synchronet writes it; the minutes are then
// characters 4 and 5, not the year.
TEST_F(DropFileTest, CallinfoBbsLogonLineWithOrWithoutTheDate) {
  const std::pair<const char*, std::int16_t> cases[] = {
      {"17:30 12/23/26", 17 * 60 + 30},
      {"17:30", 17 * 60 + 30},
      {"09:05", 9 * 60 + 5},
      {"00:00 01/01/80", 0},
      {"10:15 ", 10 * 60 + 15},
  };
  for (const auto& [logon, minute] : cases) {
    std::vector<std::string> lines = Lines(Fixture("callinfo.bbs"));
    lines[10] = logon;
    WriteFile("callinfo.bbs", CrLf(lines));
    UseDropFile("callinfo.bbs");
    door::ReadCallinfoBbs();
    EXPECT_EQ(state.logon_minute, minute) << "[" << logon << "]";
    EXPECT_EQ(state.logon_time, logon);
  }
}

TEST_F(DropFileTest, CallinfoBbsWithTooFewLinesIsInputPastEnd) {
  std::vector<std::string> lines = Lines(Fixture("callinfo.bbs"));
  lines.pop_back();
  WriteFile("callinfo.bbs", CrLf(lines));
  UseDropFile("callinfo.bbs");
  EXPECT_EQ(FaultOf(door::ReadCallinfoBbs), 62);
}

// DORINFOx.DEF

TEST_F(DropFileTest, DorinfoDefOfTwelveAndThirteenLines) {
  for (const char* fixture : {"dorinfo1.def", "dorinfo1_13lines.def"}) {
    door::ResetDoor(sim_.io(), "");
    state.bbs_name = "FROM THE CONFIGURATION";
    sim_.clock.Set(14 * 3600 + 7 * 60 + 30);
    CopyFixture(fixture, "dorinfo1.def");
    UseDropFile("dorinfo1.def");
    door::ReadDorinfoDef();
    SCOPED_TRACE(fixture);
    EXPECT_EQ(state.dorinfo_format, 1);
    EXPECT_EQ(state.bbs_name, "BRAWL CITY BBS");
    EXPECT_EQ(state.sysop_first_name, "BOB");
    EXPECT_EQ(state.sysop_last_name, "SYSOP");
    EXPECT_EQ(state.com_port_text, "COM1");
    EXPECT_EQ(state.com_port, 1);
    EXPECT_EQ(state.connect_speed, "38400");
    EXPECT_EQ(state.locked_speed, "38400");
    EXPECT_EQ(state.kept_lines[5], "38400 BAUD,N,8,1");
    EXPECT_EQ(state.network_text, "0");
    EXPECT_EQ(state.first_name, "WADE");
    EXPECT_EQ(state.last_name, "BOGGS");
    EXPECT_EQ(state.user_name, "WADE BOGGS");
    EXPECT_EQ(state.caller_city, "LINUXVILLE, OR");
    EXPECT_EQ(state.colour_allowed, -1);
    EXPECT_EQ(state.security_level, 110);
    EXPECT_EQ(state.time_limit, 90);
    EXPECT_EQ(state.node_number, 1);
    EXPECT_EQ(state.local_display, -1);
    EXPECT_EQ(state.logon_time, "14:07");
    EXPECT_EQ(state.logon_minute, 14 * 60 + 7);
    EXPECT_EQ(state.times_on, 1);
    EXPECT_EQ(state.last_call_date, "01-01-80");
  }
}

TEST_F(DropFileTest, DorinfoNodeComesFromTheFileName) {
  struct Case {
    const char* name;
    std::int16_t node;
  };
  const Case cases[] = {{"dorinfo3.def", 3},
                        {"DORINFO9.DEF", 9},
                        {"dorinfo0.def", 1},
                        {"dorinfo.def", 1},
                        {"dorinfoa.def", 1}};
  for (const Case& c : cases) {
    CopyFixture("dorinfo1.def", c.name);
    UseDropFile(c.name);
    door::ReadDorinfoDef();
    EXPECT_EQ(state.node_number, c.node) << c.name;
  }
}

TEST_F(DropFileTest, DorinfoPortAndSpeedLines) {
  struct Case {
    const char* port;   // line 4
    const char* speed;  // line 5
    const char* connect_speed;
    std::int16_t com_port;
    std::int16_t sysop_is_user;
  };
  const Case cases[] = {
      {"COM0", "0 BAUD,N,8,1", "LOCAL", 1, 1},
      {"COM2", "2400 BAUD,N,8,1", "2400", 2, 0},
      {"COM4", "9600 BAUD", "9600", 4, 0},
      // A port the door does not know: a remote caller on standard input and output.
      {"TELNET", "115200 BAUD", "115200", 0, 0},
      {"COM9", "115200 BAUD", "115200", 0, 0},
      {"COM1", "38400", "", 1, 0},
  };
  for (const Case& c : cases) {
    door::ResetDoor(sim_.io(), "");
    std::vector<std::string> lines = Lines(Fixture("dorinfo1.def"));
    lines[3] = c.port;
    lines[4] = c.speed;
    WriteFile("dorinfo1.def", CrLf(lines));
    UseDropFile("dorinfo1.def");
    door::ReadDorinfoDef();
    EXPECT_EQ(state.connect_speed, c.connect_speed) << c.port << " " << c.speed;
    EXPECT_EQ(state.com_port, c.com_port) << c.port;
    EXPECT_EQ(state.sysop_is_user, c.sysop_is_user) << c.port;
  }
}

// PCBOARD.SYS and USERS.SYS

TEST_F(DropFileTest, PcboardSysWithItsDatAndUserRecord) {
  WritePcboardCall();
  UseDropFile("pcboard.sys");
  door::ReadPcboardSys();
  EXPECT_EQ(state.pcboard_format, 1);
  EXPECT_EQ(state.userssys_format, 0);
  EXPECT_EQ(state.local_display, -1);
  EXPECT_EQ(state.printer_on, 0);
  EXPECT_EQ(state.page_bell, -1);
  EXPECT_EQ(state.caller_alarm, 0);
  EXPECT_EQ(state.sysop_next, "N");
  EXPECT_EQ(state.error_corrected, 1);
  EXPECT_EQ(state.graphics_text, "Y");
  EXPECT_EQ(state.colour_allowed, -1);
  EXPECT_EQ(state.node_chat_status, "U");
  EXPECT_EQ(state.locked_speed, "38400");
  EXPECT_EQ(state.connect_speed, "14400");
  EXPECT_EQ(state.user_record, 2);
  EXPECT_EQ(state.sysop_is_user, 0);
  EXPECT_EQ(state.first_name, "WADE");
  EXPECT_EQ(state.password, "HUNTER2");
  EXPECT_EQ(state.logon_minute, 615);
  EXPECT_EQ(state.minutes_online, 12);
  EXPECT_EQ(state.logon_time, "10:15");
  EXPECT_EQ(state.pcb_time_allowed, 60);
  EXPECT_DOUBLE_EQ(state.download_k_allowed, 5000);
  EXPECT_EQ(state.user_name, "WADE BOGGS");
  EXPECT_EQ(state.time_limit, 45);
  EXPECT_EQ(state.node_number, 3);
  EXPECT_EQ(state.com_port, 1);
  // PCBOARD.DAT, its name derived from the drop file's, found in lower case on disk.
  EXPECT_EQ(state.users_file_path, text::UpperCase(Path("users")));
  EXPECT_EQ(state.network_flag, 1);
  // Record 2 of the user file.
  EXPECT_EQ(state.caller_city, "LINUXVILLE, OR");
  EXPECT_EQ(state.data_phone, "503-555-0199");
  EXPECT_EQ(state.home_phone, "503-555-0100");
  EXPECT_EQ(state.last_call_date, "12-20-93");
  EXPECT_EQ(state.expert_mode, "N");
  EXPECT_EQ(state.protocol, "Z");
  EXPECT_EQ(state.last_scan_date, "931222");
  EXPECT_EQ(state.security_level, 110);
  EXPECT_EQ(state.times_on, 57);
  EXPECT_EQ(state.page_length, 24);
  EXPECT_EQ(state.uploads_total, 12);
  EXPECT_EQ(state.downloads_total, 345);
  EXPECT_EQ(state.user_comment, "Likes wrestling" + std::string(15, ' '));
  EXPECT_EQ(state.elapsed_today, 33);
  EXPECT_EQ(state.expiration_date, "991231");
  EXPECT_EQ(std::string(state.pcboard_sys_record.begin(), state.pcboard_sys_record.end()),
            droptest::PcboardSys().bytes);
  EXPECT_EQ(std::string(state.users_file_record.begin(), state.users_file_record.end()),
            droptest::UserRecord().bytes);
}

TEST_F(DropFileTest, PcboardSysNumbersAreLittleEndianAndSigned) {
  Record record = droptest::PcboardSys();
  record.Int16(109, -2).Int16(52, 0x1234).Byte(111, 200).Text(125, "X").Text(18, "Local");
  WritePcboardCall(record);
  UseDropFile("pcboard.sys");
  door::ReadPcboardSys();
  EXPECT_EQ(state.time_limit, -2);
  EXPECT_EQ(state.logon_minute, 0x1234);
  EXPECT_EQ(state.node_number, 200);
  EXPECT_EQ(state.com_port, 0);
  EXPECT_EQ(state.connect_speed, "LOCAL");
}

TEST_F(DropFileTest, PcboardUserRecordNumberOutsideTheFileIsABadRecordNumber) {
  for (int number : {0, -1, 4, 32767}) {
    WritePcboardCall(droptest::PcboardSys().Int16(23, number));
    UseDropFile("pcboard.sys");
    EXPECT_EQ(FaultOf(door::ReadPcboardSys), 63) << number;
  }
  // The last record, cut short by the end of the file, reads as far as the file goes.
  WritePcboardCall(droptest::PcboardSys().Int16(23, 3));
  WriteFile("users", droptest::UsersFile().substr(0, 2 * 400 + 10));
  door::ReadPcboardSys();
  EXPECT_EQ(state.users_file_record[9], 0x22);
  EXPECT_EQ(state.users_file_record[10], 0);
}

TEST_F(DropFileTest, PcboardFaultsOfTheFilesAroundIt) {
  WritePcboardCall();
  UseDropFile("pcboard.sys");
  WriteFile("pcboard.dat", droptest::PcboardDat(Path("users"), 89));
  EXPECT_EQ(FaultOf(door::ReadPcboardSys), 62);
  WriteFile("pcboard.dat", droptest::PcboardDat(Path("gone")));
  EXPECT_EQ(FaultOf(door::ReadPcboardSys), 53);
  WriteFile("pcboard.dat", droptest::PcboardDat(Path("gone/users")));
  EXPECT_EQ(FaultOf(door::ReadPcboardSys), 76);
  std::filesystem::remove(Path("pcboard.dat"));
  EXPECT_EQ(FaultOf(door::ReadPcboardSys), 53);
}

TEST_F(DropFileTest, PcboardSysShortOrWithoutSpeedEndsTheCall) {
  WritePcboardCall();
  WriteFile("pcboard.sys", droptest::PcboardSys().bytes.substr(0, 127));
  UseDropFile("pcboard.sys");
  try {
    door::ReadPcboardSys();
    ADD_FAILURE() << "not refused";
  } catch (const door::DropFileRefused& refused) {
    EXPECT_EQ(refused.text, "Error reading " + text::UpperCase(Path("pcboard.sys")));
    EXPECT_EQ(refused.seconds, 2);
  }
  UseDropFile("users.sys");
  try {
    door::ReadUsersSys();
    ADD_FAILURE() << "not refused";
  } catch (const door::DropFileRefused& refused) {
    EXPECT_EQ(refused.text, "Error reading PCBOARD.SYS");
    EXPECT_EQ(refused.seconds, 4);
  }
  WritePcboardCall(droptest::PcboardSys().Text(18, "     "));
  UseDropFile("pcboard.sys");
  EXPECT_THROW(door::ReadPcboardSys(), door::DropFileSilentEnd);
}

TEST_F(DropFileTest, UsersSysTakesTheCallerFromItsOwnRecord) {
  WritePcboardCall();
  UseDropFile("users.sys");
  door::ReadUsersSys();
  EXPECT_EQ(state.pcboard_format, 1);
  EXPECT_EQ(state.userssys_format, 1);
  // From the PCBOARD.SYS beside it, except name, password and minutes online.
  EXPECT_EQ(state.connect_speed, "14400");
  EXPECT_EQ(state.time_limit, 45);
  EXPECT_EQ(state.node_number, 3);
  EXPECT_EQ(state.minutes_online, 0);
  // From the user record only the dates.
  EXPECT_EQ(state.last_call_date, "12-20-93");
  EXPECT_EQ(state.last_scan_date, "931222");
  EXPECT_EQ(state.expiration_date, "991231");
  // From USERS.SYS, NUL padding gone.
  EXPECT_EQ(state.user_name, "Wade Boggs");
  EXPECT_EQ(state.caller_city, "Portland, OR");
  EXPECT_EQ(state.password, "SECRET");
  EXPECT_EQ(state.data_phone, "503-555-0299");
  EXPECT_EQ(state.home_phone, "503-555-0200");
  EXPECT_EQ(state.expert_mode, "Y");
  EXPECT_EQ(state.protocol, "G");
  EXPECT_EQ(state.security_level, 120);
  EXPECT_EQ(state.times_on, 58);
  EXPECT_EQ(state.page_length, 25);
  EXPECT_EQ(state.uploads_total, 13);
  EXPECT_EQ(state.downloads_total, 346);
  EXPECT_EQ(state.user_comment, "Plays on Tuesdays");
  EXPECT_EQ(state.elapsed_today, 33);
}

TEST_F(DropFileTest, UsersSysShorterThanItsRecordIsInputPastEnd) {
  WritePcboardCall();
  WriteFile("users.sys", droptest::UsersSys().bytes.substr(0, 257));
  UseDropFile("users.sys");
  EXPECT_EQ(FaultOf(door::ReadUsersSys), 62);
}

// The frame of ReadDropFile: what the sysop sees and how the program ends.

std::string Screen(const platform::Console& console) {
  std::string text;
  for (int row = 1; row <= platform::kScreenRows; ++row) text += console.RowText(row) + "\n";
  return text;
}

int ExitCodeOf(void (*operation)()) {
  try {
    operation();
  } catch (const door::CallEnded& ended) {
    return ended.exit_code;
  }
  ADD_FAILURE() << "the call did not end";
  return -1;
}

TEST_F(DropFileTest, UnknownDropFileIsAConfigurationError) {
  state.drop_file_path = "C:\\DORINFO\\X.DEF";
  double start = sim_.clock.now();
  EXPECT_EQ(ExitCodeOf(door::ReadDropFile), door::kExitNoStart);
  std::string screen = Screen(sim_.console);
  EXPECT_NE(screen.find("Configuration error!  You must specify the path to one of the following:"),
            std::string::npos);
  EXPECT_NE(
      screen.find("USER.SYS, PCBOARD.SYS, DOOR.SYS, DOOR32.SYS, CALLINFO.BBS or DORINFOx.DEF"),
      std::string::npos);
  EXPECT_EQ(sim_.dos.bells, 1);
  EXPECT_NEAR(sim_.clock.now() - start, 2, 0.1);
  EXPECT_FALSE(std::filesystem::exists(Path("VANTRY.ERR")));
}

TEST_F(DropFileTest, RefusedDropFileIsShownInItsColour) {
  WriteFile("callinfo.bbs", "SHORT\r\n");
  UseDropFile("callinfo.bbs");
  double start = sim_.clock.now();
  sim_.keyboard.Type("x", start + 1);  // a key cuts the wait short
  EXPECT_EQ(ExitCodeOf(door::ReadDropFile), door::kExitNoStart);
  std::string text = "Error reading " + state.drop_file_path;
  std::string screen = Screen(sim_.console);
  std::size_t at = screen.find(text);
  ASSERT_NE(at, std::string::npos) << screen;
  int row = static_cast<int>(at / (platform::kScreenCols + 1)) + 1;
  EXPECT_EQ(sim_.console.At(row, 1).attr, 12);
  EXPECT_EQ(sim_.dos.bells, 1);
  EXPECT_NEAR(sim_.clock.now() - start, 1, 0.1);
  EXPECT_FALSE(std::filesystem::exists(Path("VANTRY.ERR")));
}

TEST_F(DropFileTest, FaultWhileReadingIsReportedAndLogged) {
  UseDropFile("door.sys");
  EXPECT_EQ(ExitCodeOf(door::ReadDropFile), door::kExitError);
  EXPECT_NE(Screen(sim_.console).find("File not found"), std::string::npos);
  std::string log = ReadFile("VANTRY.ERR");
  EXPECT_EQ(log.rfind("Vantry: ERROR #  53  in Line 1430  ON ", 0), 0u) << log;
}

TEST_F(DropFileTest, PcboardSysWithoutSpeedEndsSilently) {
  WritePcboardCall(droptest::PcboardSys().Text(18, "     "));
  UseDropFile("pcboard.sys");
  EXPECT_EQ(ExitCodeOf(door::ReadDropFile), door::kExitNoStart);
  EXPECT_EQ(sim_.dos.bells, 0);
  EXPECT_EQ(Screen(sim_.console).find_first_not_of(" \n"), std::string::npos);
}

TEST_F(DropFileTest, ReadDropFileRunsTheChosenReader) {
  CopyFixture("door_lf.sys", "door.sys");
  UseDropFile("door.sys");
  door::ReadDropFile();
  EXPECT_EQ(state.doorsys_format, 1);
  EXPECT_EQ(state.user_name, "Wade Boggs");
  EXPECT_EQ(door::ResolvedDropFilePath(), Path("door.sys"));
}

}  // namespace
