// The real program on a line, started the way a BBS starts a door (a ChildOnDescriptor in a
// play folder, with the command line and extra environment given), with the test as the
// caller on the other end. The line is one of the two a BBS hands a native door:
//
//   - a pseudo-terminal (PtyOptions): the child runs build/brawlton in its own session with
//     the pty's slave as its controlling terminal and as stdin, stdout and stderr; the slave
//     starts in cooked mode (ICRNL, ECHO, as BBSes hand it over) or raw. With
//     `local_terminal` the pty is the sysop's own terminal of a local call (or of a remote call
//     that names it as the console): the door draws its 80x25 local screen there in UTF-8, and
//     typed bytes are the sysop's keys;
//   - a connected TCP socket (SocketOptions) as its standard input and output, the way a BBS
//     hands a telnet caller's line to a door that reads standard I/O, or inherited under a
//     number of its own as a DOOR32.SYS names it: the child runs without a controlling
//     terminal, stderr on /dev/null. A UNIX stream socket may stand in for TCP. Small socket
//     buffers may be asked for, so that a caller who stops reading soon leaves the door
//     blocked in a send.
//
// The caller reads its end into a CallerScreen (which answers the ANSI query), types, sends
// signals, waits for the exit and hangs up: the pty's master closed, the socket closed in
// order (FIN) or reset (RST). Every wait is bounded in real time; each operation's real
// duration is in last_elapsed(). PtyCall and SocketCall name the one class by the line a test
// starts it on.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/caller_screen.h"
#include "support/child_on_descriptor.h"

namespace support {

struct PtyOptions {
  std::vector<std::string> args;  // after the program's name; e.g. {"brawlton.cfg"}
  bool cooked = true;             // false: the slave in raw mode
  bool local_terminal = false;    // the pty is the local console (UTF-8, 25 rows by default)
  int rows = 0;                   // 0: 24 for a caller, 25 for a local terminal
  int cols = 80;
  bool answers_ansi = true;
  std::string binary = BRAWLTON_BINARY;
  std::vector<std::string> env = {};  // "NAME=value" added to the child's environment
  // The pty named as the sysop's console in BRAWLTON_CONSOLE, as a sysop who runs a socket or
  // serial call by hand names his own terminal.
  bool console_named = false;
  // >= 0: inherited by the child under `inherited_number` beside its terminal (the parent
  // keeps its own copy, to close when it likes).
  int inherited_fd = -1;
  int inherited_number = -1;
};

// A pseudo-terminal as a BBS hands it to a door: the master (close-on-exec), the slave set to
// cooked mode (ICRNL, ECHO, as BBSes hand it over) or raw and held open, and its name.
struct CallerPty {
  int master = -1;
  int slave = -1;
  std::string slave_name;
};
CallerPty OpenCallerPty(bool cooked, int rows, int cols);

struct SocketOptions {
  std::vector<std::string> args;  // after the program's name; e.g. {"brawlton.cfg"}
  std::vector<std::string> env;   // "NAME=value" added to the child's environment
  bool answers_ansi = true;
  int buffer_bytes = 0;  // > 0: SO_SNDBUF of the door's end and SO_RCVBUF of the caller's
  // >= 0: the door inherits its end under this number, as a DOOR32.SYS names it, with
  // stdin, stdout and stderr on /dev/null; -1: its end is stdin and stdout.
  int descriptor = -1;
  bool unix_socket = false;  // a connected UNIX stream pair in place of TCP over 127.0.0.1
  std::string binary = BRAWLTON_BINARY;
};

class ProgramCall {
 public:
  // Starts the program in `folder` at once, on a pseudo-terminal or on a socket.
  ProgramCall(const std::filesystem::path& folder, PtyOptions options = {});
  ProgramCall(const std::filesystem::path& folder, SocketOptions options);
  // A child still running is killed (SIGKILL) and reaped.
  ~ProgramCall();
  ProgramCall(const ProgramCall&) = delete;
  ProgramCall& operator=(const ProgramCall&) = delete;

  // Reads until `text` is on the screen, drawn after the last Type() (text an earlier screen
  // left standing does not count), or the time runs out. False on time-out or end of output.
  bool WaitFor(std::string_view text, double timeout_seconds = 5);
  // Reads whatever comes within `seconds` (for a look at a screen that is still being drawn).
  void Drain(double seconds);
  void Type(std::string_view bytes);
  // The caller hangs up: the pty's master closed (the child's terminal is gone), or the
  // socket closed in order (the door reads end of file).
  void HangUp();
  // The caller's socket reset: the door's next read or write fails with ECONNRESET or EPIPE.
  void Reset();
  void Signal(int signal_number);
  // The exit status (the exit code, or 128 + the signal that ended it); nullopt on time-out.
  // Keeps reading meanwhile, so the child never blocks on a full line.
  std::optional<int> WaitExit(double timeout_seconds = 5);

  bool on_socket() const { return on_socket_; }
  CallerScreen& screen() { return *screen_; }
  // Every byte read from the caller's end so far.
  const std::string& received() const { return received_; }
  // Bytes the door has sent down the line so far: what it wrote to its terminal, or what came
  // over its socket, read or still waiting (a socket's sends are no write() in /proc/<pid>/io);
  // -1 when unknown.
  long long BytesSent();
  pid_t pid() const { return child_->pid(); }
  bool running() const { return child_->running(); }
  double last_elapsed() const { return child_->last_elapsed(); }
  ChildOnDescriptor& child() { return *child_; }

 private:
  void Start(const ChildLaunch& launch, int end, int held);

  bool on_socket_ = false;
  std::unique_ptr<CallerScreen> screen_;
  std::string received_;
  std::uint64_t typed_mark_ = 0;
  std::unique_ptr<ChildOnDescriptor> child_;
};
using PtyCall = ProgramCall;
using SocketCall = ProgramCall;

}  // namespace support
