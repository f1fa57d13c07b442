// Texts taken from a drop file never carry a control character into the door: in every
// format, every text field the door reads comes out with codes 0-31 and 127 as "?". A BBS
// that lets a caller put ESC in a name cannot clear, re-colour or re-key the screens that
// show it. The password (never shown or stored) and the kept lines go back to the BBS as read.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "door/getsys/getsys.h"
#include "door/putsys/putsys.h"
#include "door/vantry/kit.h"
#include "door/vantry/state.h"
#include "support/control_chars.h"
#include "tests/unit/dropfile_fixture.h"

namespace {

using door::state;
using droptest::DropFileTest;
using droptest::Record;
using support::HasControl;

// Clear screen, a window title, ANSI music, a bell and DEL.
const std::string kHostile = "\x1b[2J\x1b]0;owned\x07\x1b[MFCDE\x0e\x7f";
const std::string kPrintable = "?[2J?]0;owned??[MFCDE??";

std::vector<std::pair<const char*, const std::string*>> TextFields() {
  return {{"user_name", &state.user_name},
          {"first_name", &state.first_name},
          {"last_name", &state.last_name},
          {"caller_city", &state.caller_city},
          {"home_phone", &state.home_phone},
          {"data_phone", &state.data_phone},
          {"bbs_name", &state.bbs_name},
          {"sysop_first_name", &state.sysop_first_name},
          {"sysop_last_name", &state.sysop_last_name},
          {"sysop_name", &state.sysop_name},
          {"connect_speed", &state.connect_speed},
          {"locked_speed", &state.locked_speed},
          {"com_port_text", &state.com_port_text},
          {"graphics_text", &state.graphics_text},
          {"network_text", &state.network_text},
          {"expert_mode", &state.expert_mode},
          {"protocol", &state.protocol},
          {"last_call_date", &state.last_call_date},
          {"expiration_date", &state.expiration_date},
          {"last_scan_date", &state.last_scan_date},
          {"logon_time", &state.logon_time},
          {"user_comment", &state.user_comment},
          {"node_chat_status", &state.node_chat_status},
          {"sysop_next", &state.sysop_next}};
}

void ExpectAllPrintable(const char* format) {
  for (const auto& [name, text] : TextFields()) {
    EXPECT_FALSE(HasControl(*text)) << format << " " << name << ": " << *text;
  }
}

class DropFileTextTest : public DropFileTest {
 protected:
  // The text format's fixture with the hostile text after every line (numbers still read).
  void WriteHostileLines(const std::string& fixture, const std::string& name) {
    std::vector<std::string> lines = Lines(Fixture(fixture));
    for (std::string& line : lines) line += kHostile;
    WriteFile(name, CrLf(lines));
    UseDropFile(name);
  }
};

TEST_F(DropFileTextTest, EveryTextOfTheTextFormatsComesOutPrintable) {
  const std::pair<const char*, const char*> cases[] = {
      {"door_lf.sys", "door.sys"},
      {"callinfo.bbs", "callinfo.bbs"},
      {"dorinfo1_13lines.def", "dorinfo1.def"},
      {"door32_telnet.sys", "door32.sys"},
  };
  for (const auto& [fixture, name] : cases) {
    SCOPED_TRACE(fixture);
    door::ResetDoor(sim_.io(), "");
    state.sysop_name = "Sam" + kHostile;  // the configuration file's names too
    WriteHostileLines(fixture, name);
    door::ReadDropFile();
    ExpectAllPrintable(fixture);
    EXPECT_NE(state.user_name.find(kPrintable), std::string::npos) << state.user_name;
  }
}

TEST_F(DropFileTextTest, ThePasswordAndTheKeptLinesGoBackToTheBbsAsRead) {
  WriteHostileLines("door_lf.sys", "door.sys");
  door::ReadDropFile();
  EXPECT_EQ(state.password, "HUNTER2" + kHostile);
  door::WriteBackDropFile();
  std::vector<std::string> written = Lines(ReadFile("door.sys"));
  ASSERT_EQ(written.size(), 52u);
  EXPECT_EQ(written[9], "Wade Boggs" + kPrintable);  // the name as the door took it
  EXPECT_EQ(written[13], "HUNTER2" + kHostile);
  EXPECT_EQ(written[34], "Bob Sysop" + kHostile);  // line 35, the sysop's name: kept
}

TEST_F(DropFileTextTest, EveryTextOfThePcboardRecordsComesOutPrintable) {
  Record pcboard = droptest::PcboardSys();
  pcboard.Text(8, "\x07")
      .Text(12, "\x1b")
      .Text(13,
            "384\x1b"
            "0")
      .Text(18,
            "144\x07"
            "0");
  pcboard.Text(25, "WADE\x1b[2J      ")
      .Text(56,
            "10\x1b"
            "15");
  pcboard.Text(84, "WADE\x1b[2J\x1b]0;x\x07 BOGGS    ");
  WritePcboardCall(pcboard);
  Record user = droptest::UserRecord();
  user.Text(25, "LINUX\x1b[5mVILLE").Text(61, "503\x07").Text(74, "503\x7f").Text(98, "\x1b");
  user.Text(99, "\x0e")
      .Text(101,
            "93\x1b"
            "222")
      .Text(123, "Likes\x1b[31m")
      .Text(185, "\x07");
  WriteFile("users", Record(400, ' ').bytes + user.bytes);
  UseDropFile("pcboard.sys");
  door::ReadDropFile();
  ExpectAllPrintable("PCBOARD.SYS");
  EXPECT_EQ(state.user_name, "WADE?[2J?]0;x? BOGGS");

  door::ResetDoor(sim_.io(), "");
  Record users_sys = droptest::UsersSys();
  users_sys.Text(40, std::string("Wade\x1b[2J") + std::string(17, '\0'));
  users_sys.Text(66, "Port\x1b[1m").Text(104, "503\x07").Text(118, "503\x1b").Text(141, "\x07");
  users_sys.Text(158, "Plays\x1b[5m");
  WriteFile("users.sys", users_sys.bytes);
  UseDropFile("users.sys");
  door::ReadDropFile();
  ExpectAllPrintable("USERS.SYS");
  EXPECT_EQ(state.user_name, "Wade?[2J");  // the NUL padding still blanks, then trimmed
}

}  // namespace
