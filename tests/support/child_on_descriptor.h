// A child program on a descriptor: the one way the test harnesses and the benchmarks start a
// door and play the far end of its line. The child runs in its own session, in a folder, with
// the command line and extra environment given, and gets its line either as a pseudo-terminal
// slave (opened as its controlling terminal, on stdin, stdout and stderr) or as a descriptor
// (on stdin and stdout with stderr on /dev/null, or inherited under a number of its own with
// stdin, stdout and stderr on /dev/null); a terminal child may inherit a descriptor under a
// number of its own too (a BBS that hands its door a socket beside the caller's terminal). A
// failed start is reported by the constructor.
//
// The parent keeps its end of the line, non-blocking: every read goes through a sink that sees
// the bytes and returns what to answer at once (the terminal's answer to the ANSI query);
// writes that find the line full keep reading meanwhile, so neither side stalls the other.
// Every wait is bounded in real time. Times are CLOCK_MONOTONIC seconds.
#pragma once

#include <sys/resource.h>
#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/bounded_read.h"

namespace support {

struct ChildLaunch {
  std::filesystem::path folder = {};   // the child's working directory
  std::vector<std::string> argv = {};  // argv[0] is the program's path
  std::vector<std::string> env = {};   // "NAME=value" over the parent's environment
  // The child's line: a pty slave's name, or else `line_fd` (see the file's opening).
  std::string terminal = {};
  int line_fd = -1;
  // >= 0: `line_fd` inherited under this number (beside the terminal, when one is named).
  int line_number = -1;
};

// CLOCK_MONOTONIC seconds (steady_clock).
double MonotonicNow();

class ChildOnDescriptor {
 public:
  // The bytes just read; returns what to write back at once (usually nothing).
  using Sink = std::function<std::string(std::string_view bytes)>;

  // Starts the child. `end` is the parent's end of the line, taken over (closed by Close() or
  // the destructor). `held`, when >= 0, is a descriptor the parent kept for the child (the
  // door's end of a socket, the pty slave holding the terminal's settings): closed once the
  // child has started, so the parent's end sees the line end when the child lets go of it.
  ChildOnDescriptor(const ChildLaunch& launch, int end, int held, Sink sink);
  // A child still running is killed (SIGKILL) and reaped.
  ~ChildOnDescriptor();
  ChildOnDescriptor(const ChildOnDescriptor&) = delete;
  ChildOnDescriptor& operator=(const ChildOnDescriptor&) = delete;

  // One poll() of at most `seconds`, then everything that is there into the sink.
  support::ReadOnce Read(double seconds);
  // Reads until `found()`, the time is up or the line ends; whether it was found.
  bool ReadUntil(const std::function<bool()>& found, double timeout_seconds);
  // Reads whatever comes within `seconds`.
  void ReadFor(double seconds);
  // Writes all of `bytes`; while the line is full it reads meanwhile, unless `read_meanwhile`
  // is false (a caller who never reads). Stops when the line is gone.
  void Write(std::string_view bytes, bool read_meanwhile = true);
  // Closes the parent's end: an orderly close, or a reset (a socket's SO_LINGER 0).
  void Close(bool reset = false);

  void Signal(int signal_number);
  // Reaps the child if it has ended; its status (the exit code, or 128 + the signal).
  std::optional<int> TryReap();
  // Waits up to `timeout_seconds` for the end, reading meanwhile; then takes what the child
  // wrote last. nullopt on time-out.
  std::optional<int> WaitExit(double timeout_seconds);

  pid_t pid() const { return pid_; }
  int end() const { return end_; }
  bool running() const { return !status_.has_value(); }
  std::optional<int> status() const { return status_; }
  bool output_ended() const { return output_ended_; }
  const struct rusage& usage() const { return usage_; }
  double started_at() const { return started_at_; }  // just before fork()
  double ended_at() const { return ended_at_; }      // when reaped; 0 while it runs
  double last_elapsed() const { return last_elapsed_; }

 private:
  Sink sink_;
  int end_ = -1;
  bool socket_ = false;
  bool output_ended_ = false;
  pid_t pid_ = -1;
  std::optional<int> status_;
  struct rusage usage_ {};
  double started_at_ = 0;
  double ended_at_ = 0;
  double last_elapsed_ = 0;
};

}  // namespace support
