// The real program on a serial line, played by a pseudo-terminal pair: the sysop names the
// slave in BRAWLTON_LINE as the device, the test holds the master as the far end (the modem
// and the caller behind it), and the door's own terminal is named as the sysop's console. The
// carrier goes when the master closes; the port's settings are put back when the call ends.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <string>

#include "door/vantry/kit.h"
#include "support/line_caller.h"
#include "support/play_folder.h"
#include "support/program_call.h"

namespace {

using support::LineCaller;
using support::PlayFolder;
using support::PtyCall;
using support::PtyOptions;

const std::string kMusicQuestion = "Does your communications program have music capabilities? ";

// BRAWLTON_LINE for the doors started while it lives (a PtyCall's child takes the test's
// environment).
class ScopedLine {
 public:
  explicit ScopedLine(const std::string& device) { setenv("BRAWLTON_LINE", device.c_str(), 1); }
  ~ScopedLine() { unsetenv("BRAWLTON_LINE"); }
};

std::unique_ptr<PtyCall> StartDoor(const PlayFolder& folder) {
  PtyOptions options;
  options.args = {support::kConfigName};
  options.local_terminal = true;
  options.console_named = true;
  return std::make_unique<PtyCall>(folder.path(), options);
}

TEST(SerialLine, CarrierLostWhenTheFarEndClosesAndTheDropFileGoesBack) {
  PlayFolder folder;
  folder.WriteCall();
  support::PtyPort port = support::OpenPtyPort();
  ScopedLine line(port.device);
  LineCaller caller(port.master, LineCaller::Protocol::kRaw);
  std::unique_ptr<PtyCall> door = StartDoor(folder);

  ASSERT_TRUE(caller.WaitFor(kMusicQuestion, 10)) << caller.screen().Dump();
  const auto at = caller.screen().Find(kMusicQuestion);
  ASSERT_TRUE(at.has_value());
  EXPECT_EQ(caller.screen().Foreground(at->row, at->col), 5);  // the ANSI query was answered
  ASSERT_TRUE(door->WaitFor("(38400E) John Smith", 5)) << door->screen().Dump();
  caller.Type("\r");
  ASSERT_TRUE(caller.WaitFor("Brawlton", 5)) << caller.screen().Dump();

  folder.WriteFile("DOOR.SYS", "");  // whatever stands here at the end was written back
  caller.HangUp();
  EXPECT_EQ(door->WaitExit(1.0), door::kExitNormal) << "the call did not end within a second";
  const std::string door_sys = folder.ReadFile("DOOR.SYS");
  EXPECT_EQ(std::count(door_sys.begin(), door_sys.end(), '\n'), 52);
  EXPECT_EQ(door_sys.substr(0, 7), "COM1:\r\n");
  EXPECT_NE(door_sys.find("\r\nJohn Smith\r\n"), std::string::npos);
}

TEST(SerialLine, ThePortIsPutBackAsTheBbsLeftIt) {
  PlayFolder folder;
  folder.WriteCall();
  support::PtyPort port = support::OpenPtyPort();
  // The port as the BBS left it: its own settings, modem control off.
  const int device = open(port.device.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(device, 0);
  termios before{};
  ASSERT_EQ(tcgetattr(device, &before), 0);
  before.c_cflag |= CLOCAL;
  before.c_lflag |= ICANON | ECHO;
  before.c_iflag |= ICRNL;
  ASSERT_EQ(tcsetattr(device, TCSANOW, &before), 0);
  ASSERT_EQ(tcgetattr(device, &before), 0);

  ScopedLine line(port.device);
  LineCaller caller(port.master, LineCaller::Protocol::kRaw);
  std::unique_ptr<PtyCall> door = StartDoor(folder);
  ASSERT_TRUE(caller.WaitFor(kMusicQuestion, 10)) << caller.screen().Dump();
  termios during{};
  ASSERT_EQ(tcgetattr(device, &during), 0);
  EXPECT_EQ(during.c_cflag & CLOCAL, 0u);  // DCD counts while the door has the port
  EXPECT_NE(during.c_cflag & CRTSCTS, 0u);
  EXPECT_EQ(during.c_lflag & (ICANON | ECHO), 0u);

  door->Signal(SIGTERM);  // the BBS ends the door; the caller is still there
  EXPECT_EQ(door->WaitExit(5), door::kExitNormal);
  termios after{};
  ASSERT_EQ(tcgetattr(device, &after), 0);
  EXPECT_EQ(after.c_cflag, before.c_cflag);
  EXPECT_EQ(after.c_iflag, before.c_iflag);
  EXPECT_EQ(after.c_oflag, before.c_oflag);
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_FALSE(caller.ended());  // the port was let go, the far end never hung up
  close(device);
}

TEST(SerialLine, ADeviceThatWillNotOpenIsAnError) {
  PlayFolder folder;
  folder.WriteCall();
  ScopedLine line((folder.path() / "no-such-tty").string());
  std::unique_ptr<PtyCall> door = StartDoor(folder);
  EXPECT_EQ(door->WaitExit(15), door::kExitError);
  EXPECT_NE(folder.ReadFile("VANTRY.ERR").find("ERROR #  53  in Line 1110"), std::string::npos)
      << folder.ReadFile("VANTRY.ERR");
}

}  // namespace
