// The real program with a connected TCP socket as its standard input and output, the way a BBS
// hands a telnet caller's line to a native door that reads standard I/O, or inherited under a
// number of its own as a DOOR32.SYS names it: the child runs build/brawlton in its own session
// without a controlling terminal, stderr on /dev/null, in a play folder, with the command line
// and extra environment given (a ChildOnDescriptor). A UNIX stream socket may stand in for TCP.
//
// The parent holds the caller's end of the socket. It reads it into a CallerScreen (which
// answers the ANSI query), types, and vanishes in either of the two ways a network caller
// does: an orderly close (FIN) or a reset (RST, a close with SO_LINGER 0). Small socket buffers
// may be asked for, so that a caller who stops reading soon leaves the door blocked in a send.
// Every wait is bounded in real time.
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

class SocketCall {
 public:
  SocketCall(const std::filesystem::path& folder, SocketOptions options = {});
  // A child still running is killed (SIGKILL) and reaped.
  ~SocketCall();
  SocketCall(const SocketCall&) = delete;
  SocketCall& operator=(const SocketCall&) = delete;

  // As PtyCall: text drawn after the last Type(); false on time-out or end of output.
  bool WaitFor(std::string_view text, double timeout_seconds = 5);
  void Drain(double seconds);
  void Type(std::string_view bytes);
  // The caller's end closed in order: the door reads end of file.
  void Close();
  // The caller's end reset: the door's next read or write fails with ECONNRESET or EPIPE.
  void Reset();
  void Signal(int signal_number);
  // The exit status (the exit code, or 128 + the signal); nullopt on time-out.
  std::optional<int> WaitExit(double timeout_seconds = 5);

  CallerScreen& screen() { return *screen_; }
  const std::string& received() const { return received_; }
  pid_t pid() const { return child_->pid(); }
  bool running() const { return child_->running(); }
  ChildOnDescriptor& child() { return *child_; }

 private:
  std::unique_ptr<CallerScreen> screen_;
  std::string received_;
  std::uint64_t typed_mark_ = 0;
  std::unique_ptr<ChildOnDescriptor> child_;
};

}  // namespace support
