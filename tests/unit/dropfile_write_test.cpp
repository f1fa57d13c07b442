// The drop-file write-back: each format read from a file as a BBS writes it and handed back,
// compared byte for byte with what the BBS must get: the lines the door did not interpret as
// the reader holds them (DOOR.SYS: trimmed, numbers as numbers; the others as they came), any
// lines past the format's last as they came, the fields the call changed as the writers give
// them.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "door/getsys/getsys.h"
#include "door/getsys/readers.h"
#include "door/putsys/putsys.h"
#include "door/vantry/kit.h"
#include "door/vantry/state.h"
#include "tests/unit/dropfile_fixture.h"

namespace {

using door::state;
using droptest::DropFileTest;
using droptest::Record;

TEST_F(DropFileTest, DoorSysRoundTripKeepsEveryLineButTheTimeLeft) {
  struct Case {
    const char* fixture;
    // Lines (1-based) that come back otherwise than read: line 17 with hyphens, and in the
    // Linux BBS's file the kept lines with blanks, leading zeros, a real written "2048.50"
    // and a number past 16 bits.
    std::vector<std::pair<std::size_t, std::string>> changed;
  };
  const Case cases[] = {
      {"door_lf.sys",
       {{3, "8"}, {17, "12-24-93"}, {24, "7"}, {37, "00:00"}, {46, "32767"}, {48, "2048.5"}}},
      {"door_crlf.sys", {{17, "01-02-93"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fixture);
    door::ResetDoor(sim_.io(), "");
    CopyFixture(c.fixture, "door.sys");
    UseDropFile("door.sys");
    door::ReadDoorSys();
    state.time_left = 37;
    door::WriteBackDropFile();
    std::vector<std::string> expected = Lines(Fixture(c.fixture));
    for (const auto& [number, text] : c.changed) expected[number - 1] = text;
    expected[18] = "37";
    EXPECT_EQ(ReadFile("door.sys"), CrLf(expected));
  }
}

// A door killed while it wrote the file back left its staged copy beside it: the next
// write-back takes it away.
TEST_F(DropFileTest, TheWriteBackRemovesTheStagedCopyOfAKilledDoor) {
  const pid_t gone = fork();
  if (gone == 0) _exit(0);
  ASSERT_EQ(waitpid(gone, nullptr, 0), gone);
  const std::string leftover = "door.sys." + std::to_string(gone) + ".0.tmp";
  WriteFile(leftover, "half a drop file");
  CopyFixture("door_crlf.sys", "door.sys");
  UseDropFile("door.sys");
  door::ReadDoorSys();
  door::WriteBackDropFile();
  EXPECT_FALSE(std::filesystem::exists(Path(leftover)));
  EXPECT_EQ(ReadFile("door.sys").substr(0, 7), "COM2:\r\n");
}

// Each kind of kept line, from values real BBSes write: a text comes back trimmed, a whole
// number as the plain number (rounded, held to 16 bits), a real as the real.
TEST_F(DropFileTest, DoorSysKeptLinesComeBackAsTheyAreHeld) {
  struct Case {
    std::size_t line;
    const char* read;
    const char* written;
  };
  const Case cases[] = {
      {2, " 38400 ", "38400"},   // text
      {2, "", ""},               //
      {18, " 3600 ", "3600"},    // text: seconds left
      {18, "3600.5", "3600.5"},  //
      {32, "  01/01/70  ", "01/01/70"},
      {45, " 09:30", "09:30"},
      {3, " 8", "8"},  // whole numbers
      {3, "08", "8"},
      {3, "+7", "7"},
      {3, "-3", "-3"},
      {3, "N81", "0"},
      {24, "", "0"},  // what Magicka and Mystic write
      {24, "   ", "0"},
      {41, "2.5", "2"},
      {41, "3.5", "4"},
      {42, "99999", "32767"},
      {46, "32768", "32767"},
      {46, "-40000", "-32768"},
      {51, "12 doors", "12"},
      {52, "5 ", "5"},
      {48, "2048.50", "2048.5"},  // reals
      {48, " -1.25 ", "-1.25"},
      {49, "", "0"},
      {49, "lots", "0"},
      {49, "100000", "100000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("line " + std::to_string(c.line) + " [" + c.read + "]");
    door::ResetDoor(sim_.io(), "");
    std::vector<std::string> lines = Lines(Fixture("door_lf.sys"));
    lines[c.line - 1] = c.read;
    WriteFile("door.sys", CrLf(lines));
    UseDropFile("door.sys");
    door::ReadDoorSys();
    door::WriteBackDropFile();
    std::vector<std::string> written = Lines(ReadFile("door.sys"));
    ASSERT_EQ(written.size(), 52u);
    EXPECT_EQ(written[c.line - 1], c.written);
  }
}

// Line 17: the date of the last call is rewritten with hyphens only when it is in the
// MM/DD/YY or MM-DD-YY form; any other text is taken, shown and handed back as it stands.
TEST_F(DropFileTest, DoorSysLastCallDateIsRewrittenOnlyInItsShortForm) {
  const std::pair<const char*, const char*> cases[] = {
      {"12/24/93", "12-24-93"},
      {"12-24-93", "12-24-93"},
      {" 01/02/93 ", "01-02-93"},
      {"1/1/93", "1/1/93"},
      {"", ""},
      {"12/24/1993", "12/24/1993"},
      {"12/24-93", "12/24-93"},
      {"AB/CD/EF", "AB/CD/EF"},
      {"2026-12-23", "2026-12-23"},
  };
  for (const auto& [read, date] : cases) {
    SCOPED_TRACE(std::string("[") + read + "]");
    door::ResetDoor(sim_.io(), "");
    std::vector<std::string> lines = Lines(Fixture("door_lf.sys"));
    lines[16] = read;
    WriteFile("door.sys", CrLf(lines));
    UseDropFile("door.sys");
    door::ReadDoorSys();
    EXPECT_EQ(state.last_call_date, date);
    door::WriteBackDropFile();
    EXPECT_EQ(Lines(ReadFile("door.sys"))[16], date);
  }
}

TEST_F(DropFileTest, DoorSysWritesTheSysopsChanges) {
  CopyFixture("door_lf.sys", "door.sys");
  UseDropFile("door.sys");
  door::ReadDoorSys();
  state.local_display = 0;  // F9
  state.printer_on = -1;    // F3
  state.page_bell = 0;      // F4
  state.caller_alarm = -1;  // F7
  state.security_level = 255;
  state.time_left = 0;
  state.daily_k_total = 0.25;
  door::WriteBackDropFile();
  std::vector<std::string> written = Lines(ReadFile("door.sys"));
  ASSERT_EQ(written.size(), 52u);
  EXPECT_EQ(written[5], "N");
  EXPECT_EQ(written[6], "Y");
  EXPECT_EQ(written[7], "N");
  EXPECT_EQ(written[8], "Y");
  EXPECT_EQ(written[14], "255");
  EXPECT_EQ(written[18], "0");
  EXPECT_EQ(written[29], "0.25");
}

TEST_F(DropFileTest, DoorSysOfALocalCallComesBackWithItsPortLine) {
  std::vector<std::string> lines = Lines(Fixture("door_lf.sys"));
  lines[0] = "COM0:";
  WriteFile("door.sys", CrLf(lines));
  UseDropFile("door.sys");
  door::ReadDoorSys();
  ASSERT_EQ(state.connect_speed, "LOCAL");
  state.time_left = 90;
  door::WriteBackDropFile();
  std::vector<std::string> written = Lines(ReadFile("door.sys"));
  EXPECT_EQ(written[0], "COM0:");
  EXPECT_EQ(written[1], "38400");  // the speed line is kept as the BBS wrote it
}

TEST_F(DropFileTest, CallinfoBbsRoundTrip) {
  CopyFixture("callinfo.bbs", "callinfo.bbs");
  UseDropFile("callinfo.bbs");
  door::ReadCallinfoBbs();
  state.local_mode = 0;
  state.time_left = 45;
  state.minutes_online = 20;
  sim_.clock.Set(11 * 3600 + 5 * 60 + 59);
  door::WriteBackDropFile();
  std::vector<std::string> expected = Lines(Fixture("callinfo.bbs"));
  expected[4] = "45";
  expected[8] = "20";
  expected[9] = "11:05";
  EXPECT_EQ(ReadFile("callinfo.bbs"), CrLf(expected));
}

TEST_F(DropFileTest, CallinfoBbsSpeedCodeWrittenBack) {
  struct Case {
    const char* connect_speed;
    const char* locked_speed;
    std::int16_t local_mode;
    const char* code;
    const char* call;
  };
  const Case cases[] = {
      {"2400", "", 0, "0", "REMOTE"},      {"300", "", 0, "1", "REMOTE"},
      {"1200", "", 0, "2", "REMOTE"},      {"9600", "", 0, "3", "REMOTE"},
      {"5", "", 0, "5", "REMOTE"},         {"14400", "", 0, "14400", "REMOTE"},
      {"LOCAL", "", 1, "3", "LOCAL"},      {"LOCAL", "1200", 1, "2", "LOCAL"},
      {"LOCAL", "19200", 1, "3", "LOCAL"},
  };
  CopyFixture("callinfo.bbs", "callinfo.bbs");
  UseDropFile("callinfo.bbs");
  door::ReadCallinfoBbs();
  for (const Case& c : cases) {
    state.connect_speed = c.connect_speed;
    state.locked_speed = c.locked_speed;
    state.local_mode = c.local_mode;
    door::WriteBackDropFile();
    std::vector<std::string> written = Lines(ReadFile("callinfo.bbs"));
    ASSERT_EQ(written.size(), 30u);
    EXPECT_EQ(written[1], c.code) << c.connect_speed << " / " << c.locked_speed;
    EXPECT_EQ(written[27], c.call);
  }
}

// Lines past a text format's last (ENiGMA writes a 13th DORINFO1.DEF line, Synchronet 36
// CALLINFO.BBS lines, and a DOOR.SYS may have more than 52) come back after it as read.
TEST_F(DropFileTest, LinesPastTheFormatComeBackAsRead) {
  struct Case {
    const char* fixture;
    const char* name;
    std::size_t format_lines;
    std::size_t time_left_line;
  };
  const Case cases[] = {
      {"dorinfo1.def", "dorinfo1.def", 12, 12},
      {"callinfo.bbs", "callinfo.bbs", 30, 5},
      {"door_lf.sys", "door.sys", 52, 19},
  };
  const std::vector<std::string> extra = {"38400",          " FALSE ", "", "Normal Connection",
                                          "05/08/89 13:44", "1"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fixture);
    door::ResetDoor(sim_.io(), "");
    std::vector<std::string> lines = Lines(Fixture(c.fixture));
    lines.resize(c.format_lines);
    lines.insert(lines.end(), extra.begin(), extra.end());
    WriteFile(c.name, CrLf(lines));
    UseDropFile(c.name);
    door::ReadDropFile();
    state.time_left = 12;
    door::WriteBackDropFile();
    std::vector<std::string> written = Lines(ReadFile(c.name));
    ASSERT_EQ(written.size(), c.format_lines + extra.size());
    EXPECT_EQ(written[c.time_left_line - 1], "12");
    EXPECT_EQ(std::vector<std::string>(written.begin() + static_cast<long>(c.format_lines),
                                       written.end()),
              extra);
  }
}

TEST_F(DropFileTest, DorinfoDefRoundTrip) {
  for (const char* fixture : {"dorinfo1.def", "dorinfo1_13lines.def"}) {
    SCOPED_TRACE(fixture);
    door::ResetDoor(sim_.io(), "");
    CopyFixture(fixture, "dorinfo1.def");
    UseDropFile("dorinfo1.def");
    door::ReadDorinfoDef();
    state.time_left = 12;
    door::WriteBackDropFile();
    std::vector<std::string> expected = Lines(Fixture(fixture));
    expected[11] = "12";
    EXPECT_EQ(ReadFile("dorinfo1.def"), CrLf(expected));
  }
}

TEST_F(DropFileTest, PcboardSysWrittenOverItsRecord) {
  WritePcboardCall();
  const std::string users_before = ReadFile("users");
  UseDropFile("pcboard.sys");
  door::ReadPcboardSys();
  state.local_display = 0;
  state.printer_on = -1;
  state.sysop_next = "";  // Alt-N pressed twice
  state.minutes_online = 30;
  state.download_k_allowed = 4000;
  state.time_left = -3;
  door::WriteBackDropFile();
  Record expected = droptest::PcboardSys();
  expected.Text(0, " 0").Text(2, "-1").Text(8, " ").Int16(54, 30).Int16(63, 4000);
  expected.Int16(109, -3);
  EXPECT_EQ(ReadFile("pcboard.sys"), expected.bytes);
  EXPECT_EQ(ReadFile("users"), users_before);                  // the user file is never written
  EXPECT_FALSE(std::filesystem::exists(Path("PCBOARD.SYS")));  // the file found, not a new one
}

TEST_F(DropFileTest, UsersSysWritesBothRecords) {
  WritePcboardCall();
  UseDropFile("users.sys");
  door::ReadUsersSys();
  state.time_left = 17;
  state.minutes_online = 28;
  state.protocol = "";
  state.security_level = 70000;  // only its low 16 bits fit
  state.page_length = 300;
  state.uploads_total = 14;
  state.downloads_total = 350;
  state.minutes_in_door = 10;
  state.time_adjust = -3;  // the sysop gave 3 minutes
  door::WriteBackDropFile();
  Record pcboard = droptest::PcboardSys();
  pcboard.Int16(54, 28).Int16(109, 17);
  EXPECT_EQ(ReadFile("pcboard.sys"), pcboard.bytes);
  Record users = droptest::UsersSys();
  users.Byte(39, 1).Text(141, " ").Int16(145, 70000 & 0xFFFF).Byte(149, 300 & 0xFF);
  users.Int16(150, 14).Int16(152, 350).Int16(220, 33 + 10 - 3);
  EXPECT_EQ(ReadFile("users.sys"), users.bytes);
}

TEST_F(DropFileTest, UsersSysElapsedMinutesAreHeldTo16Bits) {
  WritePcboardCall();
  UseDropFile("users.sys");
  door::ReadUsersSys();
  state.elapsed_today = 32760;
  state.minutes_in_door = 30;
  door::WriteBackDropFile();
  std::string written = ReadFile("users.sys");
  EXPECT_EQ(static_cast<unsigned char>(written[220]), 0xFF);
  EXPECT_EQ(static_cast<unsigned char>(written[221]), 0x7F);
}

TEST_F(DropFileTest, WriteBackWithoutAFormatSaysSo) {
  state.drop_file_path = "C:\\BBS\\DOOR.SYS";
  door::WriteBackDropFile();
  EXPECT_EQ(sim_.dos.bells, 1);
  bool shown = false;
  for (int row = 1; row <= platform::kScreenRows; ++row) {
    shown = shown || sim_.console.RowText(row).starts_with("Error writing C:\\BBS\\DOOR.SYS");
  }
  EXPECT_TRUE(shown);
  EXPECT_TRUE(std::filesystem::is_empty(dir_));
}

TEST_F(DropFileTest, WriteBackFaultCarriesTheWritersLocation) {
  CopyFixture("door_lf.sys", "door.sys");
  UseDropFile("door.sys");
  door::ReadDoorSys();
  std::filesystem::remove(Path("door.sys"));
  std::filesystem::create_directory(Path("door.sys"));  // cannot be written as a file
  try {
    door::WriteBackDropFile();
    ADD_FAILURE() << "no fault";
  } catch (const door::RuntimeFault& fault) {
    EXPECT_EQ(fault.error_number, 75);
    EXPECT_EQ(fault.location, 1550);
  }
}

}  // namespace
