// Many players at once for the scale benchmark, all on one thread: each is a non-blocking
// connection in one epoll set (a telnet client through libtelnet, a raw TCP line, a WebSocket
// through wslay, or an OpenSSH client on a pseudo-terminal of its own), keeping what the door
// sent it as text. A player can follow a login script (wait for a text, type a reply), then
// type keys on a schedule while the driver times each key's echo.
#pragma once

#include <sys/types.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace bench {

class ScalePlayer {
 public:
  virtual ~ScalePlayer();
  int fd() const { return fd_; }
  // What came from the door so far (the protocol taken off), and whether the line ended.
  const std::string& received() const { return received_; }
  bool ended() const { return ended_; }
  virtual void Type(std::string_view keys) = 0;
  // Reads what is there; false once the line has ended.
  virtual void Readable() = 0;

  // The login: each step's text awaited in turn, then its keys typed; done once the last
  // step's text (the door's first bytes) has come. An optional step (a question that only
  // some logins ask) is passed over when the next step's text comes first.
  struct Step {
    std::string text;
    std::string keys;
    bool optional = false;
  };
  std::vector<Step> script;
  // A text that sends the script back to its start (a login told to try again).
  std::string retry_on;
  int retries = 0;  // how often it came
  std::size_t step = 0;
  std::size_t seen = 0;  // where the next wait looks from
  bool Advance();        // true once the script is through
  // Instead of a script: a probe key typed every 0.1 s until its echo comes (a path that
  // drops what its door wrote before the line was set up shows no first bytes to wait for).
  bool probe = false;
  double probed_at = 0;

  // The key typed last and when (0: none waiting), for the echo.
  char key = 0;
  double typed_at = 0;
  double next_key_at = 0;

 protected:
  int fd_ = -1;
  pid_t child_ = -1;  // an OpenSSH client, when this is one
  std::string received_;
  bool ended_ = false;
  void Take(std::string_view bytes) { received_.append(bytes); }
  void End();
  // Writes all of `bytes` (the socket is small-written; a full buffer waits briefly).
  void WriteAll(std::string_view bytes);
};

// `from`: the loopback address to call from (127.x.y.z), so that limits per address never
// meet the benchmark's crowd.
std::unique_ptr<ScalePlayer> TelnetPlayer(int port, const std::string& from);
std::unique_ptr<ScalePlayer> RawPlayer(int port, const std::string& from);
std::unique_ptr<ScalePlayer> WebPlayer(int port, const std::string& from, const std::string& path,
                                       const std::string& origin);
// `argv`: the OpenSSH client's command line (sshpass first for a password).
std::unique_ptr<ScalePlayer> PtyPlayer(const std::vector<std::string>& argv);

// The players' one epoll set.
class ScaleDriver {
 public:
  ScaleDriver();
  ~ScaleDriver();
  void Add(ScalePlayer& player);
  void Remove(ScalePlayer& player);
  // Handles what is readable for at most `seconds`.
  void Poll(double seconds);

 private:
  int epoll_fd_ = -1;
};

// The i-th loopback address of the benchmark's callers.
std::string CallerAddress(int i);

}  // namespace bench
