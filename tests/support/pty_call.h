// The real program on a real pseudo-terminal, started the way a BBS starts a door: the child
// runs build/brawlton in its own session with the pty's slave as its controlling terminal and
// as stdin, stdout and stderr, in a play folder, with the command line and extra environment
// given (a ChildOnDescriptor). The slave starts
// in cooked mode (ICRNL, ECHO, as BBSes hand it over) or raw.
//
// The parent is the caller: it reads the master into a CallerScreen (which answers the ANSI
// query), types, hangs up by closing the master, sends signals and waits for the exit. Every
// wait is bounded in real time; each operation's real duration is in last_elapsed().
//
// With `local_terminal` the pty is the sysop's own terminal of a local call (or of a remote call
// that names it as the console): the door draws its 80x25 local screen there in UTF-8, and
// typed bytes are the sysop's keys.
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

class PtyCall {
 public:
  // Starts the program in `folder` at once.
  PtyCall(const std::filesystem::path& folder, PtyOptions options = {});
  // A child still running is killed (SIGKILL) and reaped.
  ~PtyCall();
  PtyCall(const PtyCall&) = delete;
  PtyCall& operator=(const PtyCall&) = delete;

  // Reads until `text` is on the screen, drawn after the last Type() (text an earlier screen
  // left standing does not count), or the time runs out. False on time-out or end of output.
  bool WaitFor(std::string_view text, double timeout_seconds = 5);
  // Reads whatever comes within `seconds` (for a look at a screen that is still being drawn).
  void Drain(double seconds);
  void Type(std::string_view bytes);
  // The caller hangs up: the master is closed, the child's terminal is gone.
  void HangUp();
  void Signal(int signal_number);
  // The exit status (the exit code, or 128 + the signal that ended it); nullopt on time-out.
  // Keeps reading the master meanwhile, so the child never blocks on a full terminal.
  std::optional<int> WaitExit(double timeout_seconds = 5);

  CallerScreen& screen() { return *screen_; }
  // Every byte read from the master so far.
  const std::string& received() const { return received_; }
  pid_t pid() const { return child_->pid(); }
  bool running() const { return child_->running(); }
  double last_elapsed() const { return child_->last_elapsed(); }
  ChildOnDescriptor& child() { return *child_; }

 private:
  std::unique_ptr<CallerScreen> screen_;
  std::string received_;
  std::uint64_t typed_mark_ = 0;
  std::unique_ptr<ChildOnDescriptor> child_;
};

}  // namespace support
