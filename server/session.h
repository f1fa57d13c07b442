// One caller from connecting to hanging up: the login (the login screen, or an identity the
// protocol brought: an SSH account, a linked board's caller), then the call on a node. The
// session takes the lowest free node, starts the door there and either hands the caller's
// socket over to it or carries the call through the door's pseudo-terminal (a Relay). A
// vanished caller closes the door's terminal (the hang-up a BBS gives); the door's exit frees
// the node and ends the connection.
//
// A session always ends: it is over once its link has ended and its door (if any) has exited,
// and the host is told so once. A login not done within the configured time is cut off, and
// a connection that does not go away within a few seconds after that is dropped, whatever
// state its link is in.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "server/accounts.h"
#include "server/caller_link.h"
#include "server/charset.h"
#include "server/config.h"
#include "server/door_process.h"
#include "server/event_loop.h"
#include "server/login.h"
#include "server/login_checks.h"
#include "server/nodes.h"
#include "server/relay.h"

namespace server {

class Session;

// What a session needs of the server around it.
class SessionHost {
 public:
  virtual ~SessionHost() = default;
  virtual EventLoop& loop() = 0;
  virtual const ServerConfig& config() = 0;
  virtual AccountStore& accounts() = 0;
  virtual LoginChecks& checks() = 0;
  virtual NodeTable& nodes() = 0;
  virtual const std::filesystem::path& door_program() = 0;
  // The door of `session` runs as `pid` / has ended; the session can be dropped.
  virtual void CallStarted(Session& session, pid_t pid) = 0;
  virtual void CallEnded(Session& session) = 0;
  virtual void SessionOver(Session& session) = 0;
  // Whether `address` may start one more call; the call of the player `name`, if one runs.
  virtual bool RoomForCallFrom(const std::string& address) = 0;
  virtual Session* CallOf(const std::string& name) = 0;
};

class Session {
 public:
  // After a login's time is up, the most a connection is given to take its goodbye.
  static constexpr double kGoodbyeSeconds = 5;

  // `protocol` names the listener in the log ("telnet", "ssh", "rlogin", "web").
  Session(SessionHost& host, std::unique_ptr<CallerLink> link, std::string protocol);
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // Starts the link (its first I/O) and, when `login_screen`, the login screen; otherwise the
  // protocol brings the player (or asks for the screen) by itself.
  void Begin(bool login_screen);
  // A player who is in: straight to a node.
  void StartCall(const CallPlayer& player, Charset charset);
  // The door's exit status as waitpid() gave it.
  void DoorExited(int status);
  // The server is stopping: the caller is told so (kStoppingText); a login is then cut off,
  // a call hung up as a BBS hangs up.
  void HangUp();

  CallerLink& link() { return *link_; }
  const std::string& protocol() const { return protocol_; }
  const std::string& player_name() const { return player_.name; }
  int node() const { return node_; }
  pid_t door_pid() const { return door_.pid; }
  bool in_call() const { return door_.pid > 0 && !door_ended_; }
  std::chrono::system_clock::time_point call_start() const { return call_start_; }
  // Seconds since the caller last typed in the call (since its start, before that). On a
  // socket the door has taken over: since the last bytes that came in on it.
  double idle_seconds() const;

 private:
  void StartLogin();
  void AskToEndOtherCall(const CallPlayer& player, Charset charset, int node);
  void OtherCallAnswered(const CallPlayer& player, Charset charset, bool end_it);
  void AwaitOtherCallsEnd(const CallPlayer& player, Charset charset, double seconds);
  void MakeLogin();
  std::optional<AskedWay> AskedWayIn() const;
  void LoginTimedOut();
  void AwaitGoodbye();
  void StopTimer();
  void CloseDoorTerminal();
  void CallerGone();
  void CheckOver();
  void TellStopping();

  SessionHost& host_;
  std::unique_ptr<CallerLink> link_;
  std::string protocol_;
  std::optional<Login> login_;
  EventLoop::TimerId timer_ = 0;  // the login's time-out, then the goodbye's
  bool link_ended_ = false;
  bool over_reported_ = false;
  // The server's copy of the socket the door took over: for the time the caller last typed,
  // and for the server's last word when it stops. Closed when the door has exited.
  int handed_socket_ = -1;
  bool stopping_ = false;

  CallPlayer player_;
  Charset charset_ = Charset::kCp437;
  int node_ = 0;
  DoorProcess door_;
  std::optional<Relay> relay_;
  bool door_ended_ = false;
  std::chrono::system_clock::time_point call_start_;
  double call_clock_ = 0;
  // Held by the waits for a player's other call to end, which may come after the session.
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace server
