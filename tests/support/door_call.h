// One run of the real program as a BBS starts it for a caller, over either line a BBS hands a
// native door: a pseudo-terminal or a TCP socket as standard I/O (ProgramCall). The
// fault tests drive both through this one face and make the caller vanish in each way a line
// can go: the pty's master closed, SIGHUP, SIGTERM, the socket reset or closed.
//
// ConsolePty is a terminal for the sysop of a remote call: its slave's name goes into
// BRAWLTON_CONSOLE, the door draws the 80x25 local screen on it, and typed bytes are the
// sysop's keys.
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

enum class LineKind { kPty, kSocket };

enum class Vanish {
  kPtyClosed,     // the BBS closes the caller's terminal (the kernel sends SIGHUP with it)
  kSighup,        // SIGHUP alone, the terminal left open
  kSigterm,       // the BBS stops the door, the terminal left open
  kSocketReset,   // the connection reset (RST)
  kSocketClosed,  // the caller's end closed in order (FIN)
};
LineKind LineOf(Vanish how);
std::string VanishName(Vanish how);

struct DoorCallOptions {
  LineKind line = LineKind::kPty;
  std::vector<std::string> args;  // empty: {kConfigName}
  std::vector<std::string> env;   // "NAME=value" for the door's environment
  int socket_buffer_bytes = 0;    // small socket buffers (a socket line only)
  int socket_descriptor = -1;     // >= 0: the socket inherited under this number, not on stdio
  bool unix_socket = false;       // a UNIX stream socket in place of TCP (a socket line only)
  std::string binary = BRAWLTON_BINARY;  // the program started, `args` after its name
};

class DoorCall {
 public:
  static std::unique_ptr<DoorCall> Start(const std::filesystem::path& folder,
                                         const DoorCallOptions& options = {});
  virtual ~DoorCall() = default;

  // Text drawn on the caller's screen after the last Type(); false on time-out or end.
  virtual bool WaitFor(std::string_view text, double timeout_seconds) = 0;
  // The index of the first of `texts` drawn after the last Type(); nullopt on time-out.
  std::optional<std::size_t> WaitForAny(const std::vector<std::string>& texts,
                                        double timeout_seconds);
  // Reads whatever comes within `seconds`.
  virtual void Drain(double seconds) = 0;
  void Type(std::string_view bytes);
  // The caller vanishes. The ways of the other line kind are not available.
  virtual void Vanish(Vanish how) = 0;
  virtual void Signal(int signal_number) = 0;
  virtual std::optional<int> WaitExit(double timeout_seconds) = 0;
  virtual CallerScreen& screen() = 0;
  virtual const std::string& received() const = 0;
  virtual pid_t pid() const = 0;
  // The child and the harness's end of its line.
  virtual ChildOnDescriptor& child() = 0;
  // Bytes the door has sent down the line so far: what it wrote to its terminal, or what came
  // over its socket, read or still waiting (a socket's sends are no write() in /proc/<pid>/io).
  virtual long long BytesSent() = 0;

 protected:
  virtual void Send(std::string_view bytes) = 0;
  std::uint64_t mark_ = 0;
};

class ConsolePty {
 public:
  ConsolePty();
  ~ConsolePty();
  ConsolePty(const ConsolePty&) = delete;
  ConsolePty& operator=(const ConsolePty&) = delete;

  // "BRAWLTON_CONSOLE=/dev/pts/N", for DoorCallOptions::env.
  std::string EnvEntry() const { return "BRAWLTON_CONSOLE=" + slave_name_; }
  // Reads what the door drew within `seconds` (the door blocks on a console nobody reads).
  void Drain(double seconds);
  bool WaitFor(std::string_view text, double timeout_seconds);
  void Type(std::string_view bytes);
  CallerScreen& screen() { return screen_; }

 private:
  int master_ = -1;
  int slave_ = -1;  // held open, so the master never sees the terminal closed
  std::string slave_name_;
  CallerScreen screen_{25, 80, CallerScreen::Input::kUtf8};
};

}  // namespace support
