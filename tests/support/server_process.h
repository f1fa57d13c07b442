// The real brawlton-server in a fresh folder of its own for one test: a configuration file
// (the test's settings after listeners on free ports of the loopback), the game and data
// folders beside it, its log (standard error) written to server.log in that folder, which the
// test reads as it goes: a file, so a test or benchmark busy with its callers never stalls the
// server on a full pipe. Ports are read from the server's "listening" lines. Connect() opens a
// caller's TCP connection to a listener. Every wait is bounded.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "support/child_on_descriptor.h"
#include "support/play_folder.h"

namespace support {

class ServerProcess {
 public:
  // `settings`: lines added to the configuration (e.g. "nodes = 2\nssh = 127.0.0.1:0").
  explicit ServerProcess(std::string_view settings = "", std::string binary = BRAWLTON_SERVER);
  ~ServerProcess();
  ServerProcess(const ServerProcess&) = delete;
  ServerProcess& operator=(const ServerProcess&) = delete;

  // The port of `protocol`'s listener ("telnet", "ssh", "rlogin"), the latest start's; 0 when
  // not seen in time.
  int Port(std::string_view protocol, double timeout_seconds = 10);
  // A connected TCP socket (close-on-exec) to that listener.
  int Connect(std::string_view protocol);
  // Waits for a log line holding `text` that came after `from` bytes of the log.
  bool WaitForLog(std::string_view text, double timeout_seconds = 10, std::size_t from = 0);
  const std::string& log();  // all read so far
  void Signal(int signal_number);
  std::optional<int> WaitExit(double timeout_seconds);
  // The server started again on the same folders (after it stopped or was killed); its log
  // goes on after the earlier one's.
  void Restart();

  const std::filesystem::path& folder() const { return folder_.path(); }
  std::filesystem::path game_folder() const { return folder_.PathOf("game"); }
  std::filesystem::path data_folder() const { return folder_.PathOf("data"); }
  std::filesystem::path node_folder() const { return folder_.PathOf("nodes"); }
  std::filesystem::path config_file() const { return folder_.PathOf("server.cfg"); }
  pid_t pid() const { return child_->pid(); }

 private:
  void Launch(std::string binary);
  void ReadLog();  // what the server wrote since the last look, onto log_

  PlayFolder folder_;
  std::string binary_;
  std::string log_;
  int log_reader_ = -1;                       // server.log, read from where log_ ends
  std::unique_ptr<ChildOnDescriptor> child_;  // no line of its own: the log is a file
};

// Binds the TCP socket `fd` to the loopback address `from` (127.0.0.x: another host as the
// server sees it) and connects it to `port` of 127.0.0.1; false, with errno, when either fails.
bool ConnectLoopback(int fd, const std::string& from, int port);

// A TCP connection (close-on-exec) made so; a failed test when it cannot be made.
int ConnectFrom(const char* from, int port);

}  // namespace support
