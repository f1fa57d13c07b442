// One caller from connecting to hanging up: the login (the telnet login screen, or an
// identity the protocol brought: an SSH account, a linked board's caller), then the call on
// a node. The session takes the lowest free node, starts the door there and either hands the
// caller's socket over to it or carries the call through the door's pseudo-terminal,
// translating to UTF-8 when the player's terminal needs it. A vanished caller closes the
// door's terminal (the hang-up a BBS gives); the door's exit frees the node and ends the
// connection. A login that is not done within the configured time is dropped.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "server/accounts.h"
#include "server/backoff.h"
#include "server/caller_link.h"
#include "server/charset.h"
#include "server/config.h"
#include "server/door_process.h"
#include "server/event_loop.h"
#include "server/login_screen.h"
#include "server/nodes.h"
#include "server/password_worker.h"

namespace server {

class Session;

// What a session needs of the server around it.
class SessionHost {
 public:
  virtual ~SessionHost() = default;
  virtual EventLoop& loop() = 0;
  virtual const ServerConfig& config() = 0;
  virtual AccountStore& accounts() = 0;
  virtual PasswordWorker& passwords() = 0;
  virtual Backoff& backoff() = 0;
  virtual NodeTable& nodes() = 0;
  virtual const std::filesystem::path& door_program() = 0;
  // The door of `session` runs as `pid` / has ended; the session can be dropped.
  virtual void CallStarted(Session& session, pid_t pid) = 0;
  virtual void CallEnded(Session& session) = 0;
  virtual void SessionOver(Session& session) = 0;
};

class Session {
 public:
  // `protocol` names the listener in the log ("telnet", "ssh", "rlogin").
  Session(SessionHost& host, std::unique_ptr<CallerLink> link, std::string protocol);
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // The telnet login screen.
  void StartLogin();
  // A player the protocol identified: straight to a node.
  void StartCall(const CallPlayer& player, Charset charset);
  // The door's exit status as waitpid() gave it.
  void DoorExited(int status);
  // The server is stopping: a login is cut off; a call is hung up as a BBS hangs up.
  void HangUp();

  CallerLink& link() { return *link_; }
  const std::string& protocol() const { return protocol_; }
  const std::string& player_name() const { return player_.name; }
  int node() const { return node_; }
  pid_t door_pid() const { return door_.pid; }
  bool in_call() const { return door_.pid > 0 && !door_ended_; }
  std::chrono::system_clock::time_point call_start() const { return call_start_; }

 private:
  void LoginInput(std::string_view bytes);
  void LoginOutcome(const LoginScreen::Outcome& outcome);
  void AccountChecked(bool registered, const std::string& name, std::optional<Account> account);
  void FailedLogin(std::string_view reason);
  void LoginTimedOut();
  void RelayFromDoor();
  void RelayToDoor(std::string_view bytes);
  void FlushToDoor();
  void WatchDoorTerminal();
  void CloseDoorTerminal();
  void CallerGone();
  void CheckOver();

  SessionHost& host_;
  std::unique_ptr<CallerLink> link_;
  std::string protocol_;
  std::optional<LoginScreen> login_;
  EventLoop::TimerId login_timer_ = 0;
  int failures_ = 0;
  bool link_ended_ = false;
  bool handed_over_ = false;
  bool over_reported_ = false;

  CallPlayer player_;
  Charset charset_ = Charset::kCp437;
  Utf8ToDoor from_caller_;
  int node_ = 0;
  DoorProcess door_;
  bool door_ended_ = false;
  bool door_let_go_ = false;  // the door's side of its terminal is closed
  std::string to_door_;
  std::chrono::system_clock::time_point call_start_;
  std::chrono::steady_clock::time_point call_clock_;
  // Held by the password worker's answers, which may come after the session is gone.
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace server
