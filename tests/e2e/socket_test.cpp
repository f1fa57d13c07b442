// The real program on a real TCP socket over the loopback, handed over as today's BBSes hand
// it: named on DOOR32.SYS line 2 and inherited, or as stdin and stdout with a DOOR.SYS. The
// caller is a telnet client (libtelnet in the test, and Debian's telnet in one call); the
// door's terminal, when it has one, is named as the sysop's console. What telnet puts on the wire
// never reaches the game, ENTER works from clients that send CR NUL and CR LF, and a hang-up ends
// the call.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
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
// The title screen that follows the first question.
const std::string kTitleText = "Brawlton";

// Telnet as clients send it on connecting: offers and requests, and the window size, whose
// bytes 0, 80 ("P") and 24 would be an answer of their own if they reached the game.
const std::string kClientNegotiation =
    std::string("\xFF\xFB\x18\xFF\xFB\x1F\xFF\xFD\x01\xFF\xFD\x03", 12) +
    std::string("\xFF\xFA\x1F\x00\x50\x00\x18\xFF\xF0", 9);
const std::string kLateNegotiation =
    std::string("\xFF\xFA\x1F\x00\x50\x00\x18\xFF\xF0\xFF\xF1\xFF\xFB\x27", 14);

// DOOR32.SYS as a Linux BBS writes it for a caller on socket `handle`.
std::string Door32Sys(int comm_type, int handle, const std::string& name = "Wade Boggs") {
  return std::to_string(comm_type) + "\n" + std::to_string(handle) +
         "\n115200\nSynchronet 3.19c\n42\n" + name + "\nThe Hammer\n60\n45\n1\n2\n";
}

// The door under a PtyCall whose terminal is named as the sysop's console; the socket `door_fd` is
// inherited under its own number and then let go by the test, so that the caller's close
// reaches the door and the door's exit reaches the caller.
std::unique_ptr<PtyCall> StartDoor(const PlayFolder& folder, int door_fd) {
  PtyOptions options;
  options.args = {support::kConfigName};
  options.local_terminal = true;
  options.console_named = true;
  auto call = std::make_unique<PtyCall>(folder.path(), options);
  close(door_fd);
  return call;
}

bool ProcessGone(pid_t pid) { return kill(pid, 0) != 0; }

// A call through DOOR32.SYS: the client negotiates before the door reads a byte and again
// while the first question waits; none of it answers the question, the door refuses every
// option and asks for none, and the sysop's console shows the caller of line 6.
TEST(SocketLine, Door32TelnetCallerNegotiatesAndHangsUp) {
  PlayFolder folder;
  support::TcpPair tcp = support::LoopbackTcpPair();
  folder.WriteConfig("DOOR32.SYS");
  folder.WriteFile("DOOR32.SYS", Door32Sys(2, tcp.door));
  LineCaller caller(tcp.caller, LineCaller::Protocol::kTelnet);
  caller.SendRaw(kClientNegotiation);
  std::unique_ptr<PtyCall> door = StartDoor(folder, tcp.door);

  ASSERT_TRUE(caller.WaitFor(kMusicQuestion, 10)) << caller.screen().Dump();
  const auto at = caller.screen().Find(kMusicQuestion);
  ASSERT_TRUE(at.has_value());
  // The answer to the ANSI query came through behind the negotiation: the question has colour.
  EXPECT_EQ(caller.screen().Foreground(at->row, at->col), 5);
  ASSERT_TRUE(door->WaitFor("Wade Boggs", 5)) << door->screen().Dump();
  EXPECT_TRUE(door->screen().Find("(115200) Wade Boggs").has_value()) << door->screen().Dump();

  caller.SendRaw(kLateNegotiation);
  caller.Drain(0.5);
  // Still waiting for its answer, with nothing echoed after it.
  EXPECT_TRUE(caller.screen().Contains(kMusicQuestion)) << caller.screen().Dump();
  const int answer_col = at->col + static_cast<int>(kMusicQuestion.size());
  EXPECT_EQ(caller.screen().Text(at->row, answer_col, 3), "   ") << caller.screen().Dump();
  caller.Type("Y");
  ASSERT_TRUE(caller.WaitFor(kTitleText, 5)) << caller.screen().Dump();
  EXPECT_EQ(caller.screen().music().size(), 1u);  // "Y" was the answer, not a stray byte

  // Refusals only: DONT for every WILL, WONT for every DO, and no request of the door's own.
  const std::string& wire = caller.wire();
  EXPECT_NE(wire.find("\xFF\xFE\x18"), std::string::npos);  // DONT TTYPE
  EXPECT_NE(wire.find("\xFF\xFE\x1F"), std::string::npos);  // DONT NAWS
  EXPECT_NE(wire.find("\xFF\xFC\x01"), std::string::npos);  // WONT ECHO
  EXPECT_NE(wire.find("\xFF\xFC\x03"), std::string::npos);  // WONT SGA
  EXPECT_EQ(wire.find("\xFF\xFB"), std::string::npos);      // no WILL
  EXPECT_EQ(wire.find("\xFF\xFD"), std::string::npos);      // no DO

  caller.HangUp();
  EXPECT_EQ(door->WaitExit(1.0), door::kExitNormal) << "the call did not end within a second";
  EXPECT_TRUE(ProcessGone(door->pid()));
  EXPECT_FALSE(folder.Exists("VANTRY.ERR"));
  EXPECT_EQ(folder.ReadFile("DOOR32.SYS"), Door32Sys(2, tcp.door));  // nothing written back
}

// ENTER from either kind of client ends the first answer; the caller then hangs up during the
// title screen's pause, which ends the call at once.
TEST(SocketLine, EnterAsCrNulOrCrLfAndAHangUpInAPause) {
  for (const std::string& enter : {std::string("\r\0", 2), std::string("\r\n")}) {
    SCOPED_TRACE(enter[1] == '\0' ? "CR NUL" : "CR LF");
    PlayFolder folder;
    support::TcpPair tcp = support::LoopbackTcpPair();
    folder.WriteConfig("door32.sys");
    folder.WriteFile("door32.sys", Door32Sys(2, tcp.door));
    LineCaller caller(tcp.caller, LineCaller::Protocol::kTelnet);
    std::unique_ptr<PtyCall> door = StartDoor(folder, tcp.door);
    ASSERT_TRUE(caller.WaitFor(kMusicQuestion, 10)) << caller.screen().Dump();
    caller.Type(enter);
    ASSERT_TRUE(caller.WaitFor(kTitleText, 5)) << caller.screen().Dump();
    EXPECT_TRUE(caller.screen().music().empty());
    EXPECT_FALSE(caller.screen().Contains(kMusicQuestion));  // the screen was cleared
    caller.HangUp();
    EXPECT_EQ(door->WaitExit(1.0), door::kExitNormal) << "the call did not end within a second";
    EXPECT_TRUE(ProcessGone(door->pid()));
  }
}

// A BBS that runs native doors on standard I/O with a socket there: the telnet line on stdin,
// and a hang-up hands the DOOR.SYS back.
TEST(SocketLine, DoorSysCallOnASocketAsStdinWritesItsDropFileBack) {
  PlayFolder folder;
  folder.WriteCall();
  support::TcpPair tcp = support::LoopbackTcpPair();
  LineCaller caller(tcp.caller, LineCaller::Protocol::kTelnet);
  caller.SendRaw(kClientNegotiation);
  PtyOptions options;
  options.binary = "/bin/sh";
  const std::string fd = std::to_string(tcp.door);
  options.args = {"-c",
                  "exec \"$0\" " + std::string(support::kConfigName) + " <&" + fd + " >&" + fd +
                      " " + fd + ">&-",
                  BRAWLTON_BINARY};
  PtyCall door(folder.path(), options);
  close(tcp.door);

  ASSERT_TRUE(caller.WaitFor(kMusicQuestion, 10)) << caller.screen().Dump();
  caller.SendRaw(kLateNegotiation);
  caller.Drain(0.5);
  EXPECT_TRUE(caller.screen().Contains(kMusicQuestion)) << "a byte of telnet answered it";
  EXPECT_NE(caller.wire().find("\xFF\xFE\x1F"), std::string::npos);  // DONT NAWS: telnet
  EXPECT_EQ(caller.wire().find("\xFF\xFD"), std::string::npos);
  caller.Type(std::string("\r\0", 2));
  ASSERT_TRUE(caller.WaitFor(kTitleText, 5)) << caller.screen().Dump();

  folder.WriteFile("DOOR.SYS", "");  // whatever stands here at the end was written back
  caller.HangUp();
  EXPECT_EQ(door.WaitExit(1.0), door::kExitNormal);
  const std::string door_sys = folder.ReadFile("DOOR.SYS");
  EXPECT_EQ(std::count(door_sys.begin(), door_sys.end(), '\n'), 52);
  EXPECT_EQ(door_sys.substr(0, 7), "COM1:\r\n");
  EXPECT_NE(door_sys.find("\r\nJohn Smith\r\n"), std::string::npos);
}

// Debian's telnet client as the caller's program, in a terminal of its own: it connects to the
// BBS's port, and the BBS hands the accepted socket to the door. The client is in its line
// mode (nobody negotiated), so the ANSI query goes unanswered and ENTER goes out as CR LF.
TEST(SocketLine, DebiansTelnetClientPlaysTheFirstQuestion) {
  if (access("/usr/bin/telnet", X_OK) != 0) GTEST_SKIP() << "no /usr/bin/telnet";
  PlayFolder folder;
  support::LoopbackListener listener;
  PtyOptions client_options;
  client_options.binary = "/usr/bin/telnet";
  client_options.args = {"127.0.0.1", std::to_string(listener.port())};
  client_options.answers_ansi = false;
  PtyCall client(folder.path(), client_options);
  const int door_fd = listener.Accept(5);
  ASSERT_GE(door_fd, 0) << client.screen().Dump();
  folder.WriteConfig("DOOR32.SYS");
  folder.WriteFile("DOOR32.SYS", Door32Sys(2, door_fd, "Debian Caller"));
  std::unique_ptr<PtyCall> door = StartDoor(folder, door_fd);

  ASSERT_TRUE(client.WaitFor(kMusicQuestion, 10)) << client.screen().Dump();
  ASSERT_TRUE(door->WaitFor("Debian Caller", 5)) << door->screen().Dump();
  client.Type("\r");  // the client's terminal turns it into a new line, telnet into CR LF
  ASSERT_TRUE(client.WaitFor(kTitleText, 5)) << client.screen().Dump();
  client.HangUp();  // the client's terminal goes, and the client with it
  EXPECT_EQ(door->WaitExit(2.0), door::kExitNormal);
  EXPECT_TRUE(ProcessGone(door->pid()));
}

// A DOOR32.SYS whose socket the door did not inherit, as a BBS that runs its doors on
// standard I/O may write it: the caller is on stdin/stdout.
TEST(SocketLine, Door32HandleNotInheritedMeansTheCallerIsOnStandardIo) {
  PlayFolder folder;
  folder.WriteConfig("DOOR32.SYS");
  folder.WriteFile("DOOR32.SYS", Door32Sys(2, 987));
  PtyOptions options;
  options.args = {support::kConfigName};
  PtyCall door(folder.path(), options);
  ASSERT_TRUE(door.WaitFor(kMusicQuestion, 10)) << door.screen().Dump();
  door.HangUp();
  EXPECT_EQ(door.WaitExit(5), door::kExitNormal);
  EXPECT_FALSE(folder.Exists("VANTRY.ERR"));
}

}  // namespace
