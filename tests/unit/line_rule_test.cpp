// The rule that picks the caller's line of a remote call from the drop file, BRAWLTON_LINE and
// what stdin is.
#include "app/line_rule.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using app::ChooseLine;
using app::DropFileLine;
using app::LineChoice;
using Kind = LineChoice::Kind;

DropFileLine Door32(int comm_type, int handle) { return DropFileLine{true, comm_type, handle, 1}; }
DropFileLine Legacy(int com_port) { return DropFileLine{false, 0, -1, com_port}; }

TEST(LineRule, TheDropFileTheSettingAndStdinDecide) {
  struct Case {
    const char* what;
    DropFileLine drop;
    std::string setting;
    bool stdin_is_socket;
    LineChoice line;
  };
  const Case cases[] = {
      {"DOOR32.SYS telnet: its socket", Door32(2, 7), "", false, {Kind::kTelnet, 7, ""}},
      {"DOOR32.SYS telnet: a named device does not count",
       Door32(2, 7),
       "/dev/ttyUSB0",
       true,
       {Kind::kTelnet, 7, ""}},
      {"DOOR32.SYS telnet socket not inherited: the caller is on stdin",
       DropFileLine{true, 2, 7, 1, false},
       "",
       false,
       {Kind::kStdio, -1, ""}},
      {"DOOR32.SYS telnet socket not inherited, stdin a socket",
       DropFileLine{true, 2, 7, 1, false},
       "",
       true,
       {Kind::kTelnet, 0, ""}},
      {"DOOR32.SYS 0 (what Linux BBSes write for their callers): its socket",
       Door32(0, 7),
       "",
       false,
       {Kind::kTelnet, 7, ""}},
      {"DOOR32.SYS 0 with line 2 -1 (standard I/O mode): stdin and stdout",
       DropFileLine{true, 0, -1, 1, false},
       "",
       false,
       {Kind::kStdio, -1, ""}},
      {"DOOR32.SYS of a comm type it does not know: stdin and stdout",
       Door32(3, 7),
       "",
       false,
       {Kind::kStdio, -1, ""}},
      {"DOOR32.SYS 0 with line 2 -1 and com: no port to open, stdin and stdout",
       DropFileLine{true, 0, -1, 1, false},
       "com",
       false,
       {Kind::kStdio, -1, ""}},
      {"DOOR32.SYS of a comm type it does not know, com: stdin and stdout",
       Door32(3, 7),
       "com",
       false,
       {Kind::kStdio, -1, ""}},
      {"DOOR32.SYS serial: the BBS's descriptor",
       Door32(1, 5),
       "",
       false,
       {Kind::kSerialDescriptor, 5, ""}},
      {"DOOR32.SYS serial: or the device the sysop names",
       Door32(1, 5),
       "/dev/ttyUSB0",
       false,
       {Kind::kSerialDevice, -1, "/dev/ttyUSB0"}},
      {"DOOR32.SYS serial: com gives no device",
       Door32(1, 5),
       "com",
       false,
       {Kind::kSerialDescriptor, 5, ""}},
      {"DOOR.SYS: stdin and stdout", Legacy(1), "", false, {}},
      {"DOOR.SYS: a socket on stdin is telnet", Legacy(1), "", true, {Kind::kTelnet, 0, ""}},
      {"DOOR.SYS: the named device",
       Legacy(2),
       "/dev/pts/9",
       true,
       {Kind::kSerialDevice, -1, "/dev/pts/9"}},
      {"DOOR.SYS: COM1 as the first serial port",
       Legacy(1),
       "com",
       false,
       {Kind::kSerialDevice, -1, "/dev/ttyS0"}},
      {"DOOR.SYS: COM4 in any case",
       Legacy(4),
       "COM",
       false,
       {Kind::kSerialDevice, -1, "/dev/ttyS3"}},
      {"DOOR.SYS: com without a port number keeps stdin", Legacy(0), "com", false, {}},
      {"DOOR.SYS: com without a port number, a socket on stdin",
       Legacy(0),
       "com",
       true,
       {Kind::kTelnet, 0, ""}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ChooseLine(c.drop, c.setting, c.stdin_is_socket), c.line) << c.what;
  }
}

}  // namespace
