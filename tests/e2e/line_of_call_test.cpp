// Who is on the line, on the real program: a drop file of each shape today's Linux BBS
// packages write, built from each format's documented lines, and a caller who answers the ANSI
// query and then presses F5, F8, Home and the arrows as xterm, a VT220, the Linux console and
// DoorWay send them. A remote caller gets the ANSI query and CP437, and none of the sysop's
// keys: no shell runs (BRAWLTON_SHELL names one that leaves a mark), the call goes on, and the
// drop file comes back with the caller's time and level as they were. A door whose caller is on
// a socket or a serial line runs on a terminal of its own too (the caller's, as WWIV's STDIO
// mode gives it beside the socket, or one that looks like a sysop's), which gets the same keys
// and nothing of the local screen. Only the local form of a
// drop file makes a local call, where F5 runs the shell the sysop named, and tells the sysop
// that the shell is off when none is named.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "door/vantry/kit.h"
#include "support/caller_script.h"
#include "support/door_call.h"
#include "support/line_caller.h"
#include "support/play_folder.h"
#include "support/program_call.h"
#include "support/side_by_side.h"

namespace {

using support::DoorSys;
using support::LineCaller;
using support::PlayFolder;
using support::PtyCall;
using support::PtyOptions;
using support::SocketCall;
using support::SocketOptions;
namespace prompt = support::prompt;

constexpr int kInheritedDescriptor = 5;  // the number a DOOR32.SYS names on line 2

// F5, F8, Home and the four arrows as each kind of terminal sends them.
const std::string kSysopKeysXterm =
    "\x1b[15~\x1b[19~\x1b[H\x1bOH\x1b[A\x1b[B\x1b[C\x1b[D\x1bOA\x1bOC";
const std::string kSysopKeysVt220 = "\x1b[17~\x1b[19~\x1b[1~\x1b[A\x1b[B\x1b[C\x1b[D";
const std::string kSysopKeysLinux = "\x1b[[E\x1b[19~\x1b[1~\x1b[A\x1b[B\x1b[C\x1b[D";
// DoorWay sends a key without a character as NUL and its PC scan code: F5, F8, Home, the arrows.
const std::string kSysopKeysDoorWay{"\0?\0B\0G\0H\0P\0K\0M", 14};

const std::string kShellSays = "SHELL RAN ON THE CONSOLE";

// A shell for BRAWLTON_SHELL: a script that leaves the file "shell-ran" in the play folder.
std::string WriteShell(const PlayFolder& folder) {
  const std::string script = folder.PathOf("shell.sh").string();
  folder.WriteFile("shell.sh", "#!/bin/sh\necho '" + kShellSays + "'\ntouch '" +
                                   folder.PathOf("shell-ran").string() + "'\n");
  chmod(script.c_str(), 0755);
  return script;
}

// The shell for the doors started while it lives (each door takes the test's environment).
class ScopedShell {
 public:
  explicit ScopedShell(const PlayFolder& folder) {
    setenv("BRAWLTON_SHELL", WriteShell(folder).c_str(), 1);
  }
  ~ScopedShell() { unsetenv("BRAWLTON_SHELL"); }
};

// DOOR32.SYS as its format documents it: comm type, descriptor, speed, BBS, user record, real
// name, alias, security level, minutes left, emulation (1 ANSI), node.
std::string Door32Sys(const std::string& comm_type, int handle, const std::string& bbs) {
  return comm_type + "\r\n" + std::to_string(handle) + "\r\n38400\r\n" + bbs +
         "\r\n7\r\nWade Boggs\r\nThe Hammer\r\n30\r\n60\r\n1\r\n2\r\n";
}

// The door's end of a socket inherited under the number DOOR32.SYS names, with standard input
// and output on /dev/null, as a BBS's socket mode starts a door.
SocketOptions Inherited() {
  SocketOptions options;
  options.args = {support::kConfigName};
  options.descriptor = kInheritedDescriptor;
  return options;
}

// kSerialDevice: a serial device the door opens itself, named in BRAWLTON_LINE.
enum class Line { kPty, kSocket, kSerial, kSerialDevice };

// The caller's end of one call, whatever the line.
class Caller {
 public:
  virtual ~Caller() = default;
  virtual void Type(std::string_view bytes) = 0;
  virtual void Drain(double seconds) = 0;
  virtual bool WaitFor(std::string_view text, double seconds) = 0;
  // Every byte the door sent the caller.
  virtual const std::string& Received() = 0;
  virtual void HangUp() = 0;
  virtual std::optional<int> WaitExit(double seconds) = 0;
  // Every byte the door wrote to a terminal of its own beside the caller's line; null when
  // its terminal is the line.
  virtual const std::string* TerminalReceived() { return nullptr; }
};

class PtyCaller : public Caller {
 public:
  PtyCaller(const PlayFolder& folder, bool local_terminal, std::vector<std::string> env = {})
      : call_(folder.path(), PtyOptions{.args = {support::kConfigName},
                                        .local_terminal = local_terminal,
                                        .env = std::move(env)}) {}
  void Type(std::string_view bytes) override { call_.Type(bytes); }
  void Drain(double seconds) override { call_.Drain(seconds); }
  bool WaitFor(std::string_view text, double seconds) override {
    return call_.WaitFor(text, seconds);
  }
  const std::string& Received() override { return call_.received(); }
  void HangUp() override { call_.HangUp(); }
  std::optional<int> WaitExit(double seconds) override { return call_.WaitExit(seconds); }
  PtyCall& call() { return call_; }

 private:
  PtyCall call_;
};

// A caller on a line beside the door's own terminal: a socket pair whose door end the door
// inherits under the number DOOR32.SYS names, or a serial line the BBS opened (a pty pair whose
// slave the door inherits under its number, raw as a BBS sets a port up). The door's terminal
// is a pty of its own: the caller's too when `callers_terminal` (WWIV's STDIO mode with
// DOOR32.SYS), otherwise a terminal that plays the sysop's would-be console. The line is opened
// first, so that the drop file can name it.
class LineBesideTerminal : public Caller {
 public:
  LineBesideTerminal(Line line, bool callers_terminal) : callers_terminal_(callers_terminal) {
    if (line == Line::kSerialDevice) {
      support::PtyPort port = support::OpenPtyPort();
      device_ = port.device;
      caller_ = std::make_unique<LineCaller>(port.master, LineCaller::Protocol::kRaw);
    } else if (line == Line::kSerial) {
      support::PtyPort port = support::OpenPtyPort();
      door_end_ = open(port.device.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
      termios raw{};
      tcgetattr(door_end_, &raw);
      cfmakeraw(&raw);
      tcsetattr(door_end_, TCSANOW, &raw);
      caller_ = std::make_unique<LineCaller>(port.master, LineCaller::Protocol::kRaw);
    } else {
      int ends[2];
      socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends);
      door_end_ = ends[1];
      caller_ = std::make_unique<LineCaller>(ends[0], LineCaller::Protocol::kTelnet);
    }
  }
  ~LineBesideTerminal() override {
    if (door_end_ >= 0) close(door_end_);
  }
  void Start(const PlayFolder& folder, std::vector<std::string> env = {}) {
    if (!device_.empty()) env.push_back("BRAWLTON_LINE=" + device_);
    door_ = std::make_unique<PtyCall>(
        folder.path(), PtyOptions{.args = {support::kConfigName},
                                  .local_terminal = !callers_terminal_,
                                  .env = std::move(env),
                                  .inherited_fd = door_end_,
                                  .inherited_number = door_end_ >= 0 ? kInheritedDescriptor : -1});
    if (door_end_ >= 0) close(door_end_);  // the door holds the line now
    door_end_ = -1;
  }
  // Typed on the line and, as a caller on both or a sysop at the wrong terminal, on the door's
  // own terminal.
  void Type(std::string_view bytes) override {
    caller_->Type(bytes);
    door_->Type(bytes);
  }
  void Drain(double seconds) override {
    caller_->Drain(seconds);
    door_->Drain(0.01);
  }
  bool WaitFor(std::string_view text, double seconds) override {
    return caller_->WaitFor(text, seconds);
  }
  const std::string& Received() override { return caller_->wire(); }
  const std::string* TerminalReceived() override { return &door_->received(); }
  void HangUp() override { caller_->HangUp(); }
  std::optional<int> WaitExit(double seconds) override { return door_->WaitExit(seconds); }

 private:
  bool callers_terminal_;
  int door_end_ = -1;
  std::string device_;  // the serial device the door opens itself
  std::unique_ptr<LineCaller> caller_;
  std::unique_ptr<PtyCall> door_;
};

std::string LineOf(const std::string& text, std::size_t number) {
  std::size_t start = 0;
  for (std::size_t i = 1; i < number; ++i) start = text.find("\r\n", start) + 2;
  return text.substr(start, text.find("\r\n", start) - start);
}

bool Contains(const std::string& bytes, std::string_view part) {
  return bytes.find(part) != std::string::npos;
}

struct RemoteCase {
  const char* what;
  std::string door32_comm_type;  // empty: a DOOR.SYS
  const char* bbs;
  Line line;
  bool callers_terminal;  // beside a socket: the door's terminal is the caller's too
};
// The shapes, one call each, run side by side. A door whose caller is on a socket or serial
// line is started from a terminal of its own, which gets the same keys.
const RemoteCase kRemoteCases[] = {
    {"DOOR.SYS COM1 (WWIV, standard I/O)", "", "WWIV 5.9", Line::kPty, false},
    {"DOOR32.SYS 0 / -1 (Synchronet standard I/O)", "0", "Synchronet 3.22a", Line::kPty, false},
    {"DOOR32.SYS 0 / socket, the caller's pty as stdio (WWIV STDIO)", "0", "WWIV 5.9",
     Line::kSocket, true},
    {"DOOR32.SYS 2 / socket (telnet)", "2", "Mystic BBS 1.12", Line::kSocket, false},
    {"DOOR32.SYS 1 / serial", "1", "Synchronet 3.22a", Line::kSerial, false},
    {"DOOR.SYS COM1, BRAWLTON_LINE naming a modem's device", "", "", Line::kSerialDevice, false},
};

void ExpectNoneOfTheSysopsKeys(const RemoteCase& c) {
  {
    SCOPED_TRACE(c.what);
    PlayFolder folder;
    const bool door32 = !c.door32_comm_type.empty();
    const std::string drop_file = door32 ? "DOOR32.SYS" : "DOOR.SYS";
    folder.WriteConfig(drop_file);
    std::unique_ptr<LineBesideTerminal> beside;
    int handle = -1;
    if (c.line != Line::kPty) {
      beside = std::make_unique<LineBesideTerminal>(c.line, c.callers_terminal);
      handle = kInheritedDescriptor;
    }
    if (door32) {
      folder.WriteFile(drop_file, Door32Sys(c.door32_comm_type, handle, c.bbs));
    } else {
      DoorSys wwiv_telnet;
      wwiv_telnet.com_port = "COM1";  // how WWIV names a telnet caller: no colon
      wwiv_telnet.line_end = "\n";
      folder.WriteDoorSys(wwiv_telnet);
    }
    const std::string drop_before = folder.ReadFile(drop_file);
    // The shell named for this door alone: its neighbours run beside it.
    const std::vector<std::string> shell = {"BRAWLTON_SHELL=" + WriteShell(folder)};
    std::unique_ptr<Caller> caller;
    if (beside) {
      beside->Start(folder, shell);
      caller = std::move(beside);
    } else {
      caller = std::make_unique<PtyCaller>(folder, false, shell);
    }
    ASSERT_TRUE(caller->WaitFor(prompt::kMusic, 10));
    EXPECT_TRUE(Contains(caller->Received(), "\x1b[6n")) << "no ANSI query";
    for (const std::string& keys :
         {kSysopKeysXterm, kSysopKeysVt220, kSysopKeysLinux, kSysopKeysDoorWay}) {
      caller->Type(keys);
      caller->Drain(0.3);
    }
    EXPECT_EQ(caller->WaitExit(1.0), std::nullopt) << "F8 ended the call";
    // On to the title's art, whichever question the stray bytes answered.
    caller->Type("n");
    for (int i = 0; i < 100 && !Contains(caller->Received(), "\xDB"); ++i) caller->Drain(0.1);
    caller->Drain(0.2);
    const std::string& received = caller->Received();
    EXPECT_TRUE(Contains(received, "\xDB")) << "the title's CP437 blocks";
    for (const char* utf8 : {"\xE2\x94", "\xE2\x95", "\xE2\x96"}) {
      EXPECT_FALSE(Contains(received, utf8)) << "UTF-8 art on a CP437 line";
    }
    for (const char* local_only : {"Sysop has exited to DOS", "The shell is off", "HOME=Help",
                                   "F5=Shell", prompt::kFarewell, kShellSays.c_str()}) {
      EXPECT_FALSE(Contains(received, local_only)) << local_only;
    }
    // Nothing of the local screen on the door's own terminal either: no status rows, no
    // alternate screen, no UTF-8 of the local screen's drawing.
    if (const std::string* terminal = caller->TerminalReceived()) {
      for (const char* local_only :
           {"HOME=Help", "(38400", "\x1b[?1049h", "\xE2\x94", "\xE2\x95", "\xE2\x96",
            "Sysop has exited to DOS", kShellSays.c_str(), prompt::kMusic}) {
        EXPECT_FALSE(Contains(*terminal, local_only)) << local_only << " in " << *terminal;
      }
    }

    caller->HangUp();
    EXPECT_EQ(caller->WaitExit(10), door::kExitNormal);
    EXPECT_FALSE(folder.Exists("shell-ran")) << "a shell ran";
    EXPECT_FALSE(folder.Exists("VANTRY.ERR")) << folder.ReadFile("VANTRY.ERR");
    const std::string drop_after = folder.ReadFile(drop_file);
    if (door32) {
      EXPECT_EQ(drop_after, drop_before);  // the format has no write-back
    } else {
      EXPECT_EQ(LineOf(drop_after, 15), "30") << "security level";
      const int time_left = std::stoi(LineOf(drop_after, 19));
      EXPECT_GE(time_left, 59) << "time left";
      EXPECT_LE(time_left, 60) << "time left";
    }
  }
}

// Every shape's call side by side, so that the door's real ANSI question passes once.
TEST(LineOfCall, OnEveryRemoteShapeTheCallerGetsNoneOfTheSysopsKeys) {
  std::vector<std::function<void()>> calls;
  for (const RemoteCase& c : kRemoteCases) calls.push_back([&c] { ExpectNoneOfTheSysopsKeys(c); });
  support::SideBySide(calls);
}

// WWIV's STDIO mode with DOOR32.SYS and the sysop watching on the terminal BRAWLTON_CONSOLE
// names: the caller's keys, on the socket and on the caller's terminal, fire nothing; the
// sysop's, typed at the named console, do (F5 runs the named shell there, F8 ends the call),
// and the local screen is drawn there only.
TEST(LineOfCall, TheSysopsKeysComeOnlyFromTheNamedConsole) {
  PlayFolder folder;
  folder.WriteConfig("DOOR32.SYS");
  LineBesideTerminal caller(Line::kSocket, true);
  folder.WriteFile("DOOR32.SYS", Door32Sys("0", kInheritedDescriptor, "WWIV 5.9"));
  ScopedShell shell(folder);
  support::ConsolePty console;
  caller.Start(folder, {console.EnvEntry()});
  ASSERT_TRUE(caller.WaitFor(prompt::kMusic, 10));
  ASSERT_TRUE(console.WaitFor("HOME=Help", 10)) << console.screen().Dump();

  for (const std::string& keys :
       {kSysopKeysXterm, kSysopKeysVt220, kSysopKeysLinux, kSysopKeysDoorWay}) {
    caller.Type(keys);
    caller.Drain(0.3);
    console.Drain(0.01);
  }
  EXPECT_EQ(caller.WaitExit(0.5), std::nullopt) << "the caller's F8 ended the call";
  EXPECT_FALSE(folder.Exists("shell-ran")) << "the caller's F5 ran the shell";

  console.Type("\x1b[15~");  // F5 at the console; the door comes back to the caller after it
  for (int i = 0; i < 200 && !Contains(caller.Received(), "I'm back. Thanks for waiting!"); ++i) {
    caller.Drain(0.05);
    console.Drain(0.01);
  }
  EXPECT_TRUE(folder.Exists("shell-ran"));
  EXPECT_TRUE(Contains(caller.Received(), "I'm back. Thanks for waiting!"));
  console.Type("\x1b[19~");  // F8 at the console
  EXPECT_TRUE(caller.WaitFor(prompt::kFarewell, 10));
  std::optional<int> code;
  for (int i = 0; i < 100 && !code; ++i) {
    console.Drain(0.01);
    code = caller.WaitExit(0.1);
  }
  EXPECT_EQ(code, door::kExitNormal);
  for (const std::string* bytes : {&caller.Received(), caller.TerminalReceived()}) {
    for (const char* local_only : {"HOME=Help", "\x1b[?1049h", "\xE2\x95", kShellSays.c_str()}) {
      EXPECT_FALSE(Contains(*bytes, local_only)) << local_only;
    }
  }
}

// DOOR.SYS line 1 COM0: at the sysop's terminal: F5 without BRAWLTON_SHELL shows the notice
// on the status row and starts nothing; with it, the named shell runs on the console and the
// call goes on after it. F8 still ends the call: the sysop's keys work in a local call.
TEST(LineOfCall, ALocalCallRunsOnlyTheShellTheSysopNamed) {
  for (bool named : {false, true}) {
    SCOPED_TRACE(named ? "BRAWLTON_SHELL set" : "BRAWLTON_SHELL not set");
    PlayFolder folder;
    folder.WriteCall(DoorSys::Local());
    std::optional<ScopedShell> shell;
    if (named) shell.emplace(folder);
    PtyCaller caller(folder, true);
    ASSERT_TRUE(caller.WaitFor(prompt::kMusic, 10));
    EXPECT_FALSE(Contains(caller.Received(), "\x1b[6n")) << "a local call has no ANSI query";
    caller.Type("\x1b[15~");  // F5
    if (named) {
      // The door redraws its screen over the shell's output at once: look for that output
      // in the bytes the console received, not on the screen.
      EXPECT_TRUE(caller.WaitFor("I'm back. Thanks for waiting!", 5))
          << caller.call().screen().Dump();
      EXPECT_TRUE(Contains(caller.Received(), kShellSays));
      EXPECT_TRUE(folder.Exists("shell-ran"));
    } else {
      ASSERT_TRUE(caller.WaitFor("The shell is off", 5)) << caller.call().screen().Dump();
      EXPECT_TRUE(caller.call().screen().RowText(24).starts_with("The shell is off"));
      EXPECT_TRUE(caller.call().screen().Contains(prompt::kMusic));  // the screen stays
      EXPECT_FALSE(folder.Exists("shell-ran"));
    }
    caller.Type("\x1b[19~");  // F8
    EXPECT_TRUE(caller.WaitFor(prompt::kFarewell, 5)) << caller.call().screen().Dump();
    EXPECT_EQ(caller.WaitExit(10), door::kExitNormal);
  }
}

// Synchronet's Socket I/O with a legacy drop file hands the door /dev/null as standard input
// and output: a setup fault in the error log, not a caller who hung up at once.
TEST(LineOfCall, ALineThatIsDevNullIsASetupError) {
  PlayFolder folder;
  folder.WriteCall();
  SocketCall call(folder.path(), Inherited());
  EXPECT_EQ(call.WaitExit(15), door::kExitError);
  EXPECT_NE(folder.ReadFile("VANTRY.ERR").find("ERROR #  68  in Line 1110"), std::string::npos)
      << folder.ReadFile("VANTRY.ERR");
  EXPECT_EQ(folder.ReadFile("DOOR.SYS"), support::DoorSysText(DoorSys{}));  // not written back
}

}  // namespace
