// A caller's session: login, node, door, relay, hang-up.
#include "server/session.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "server/log.h"
#include "text/quote.h"

namespace server {
namespace {

constexpr int kMostFailuresPerCall = 3;
constexpr std::size_t kMostBacklog = 64 * 1024;
constexpr std::size_t kReadSize = 4096;

std::string ExitText(int status) {
  if (WIFEXITED(status)) return "exit " + std::to_string(WEXITSTATUS(status));
  if (WIFSIGNALED(status)) return "signal " + std::to_string(WTERMSIG(status));
  return "status " + std::to_string(status);
}

}  // namespace

Session::Session(SessionHost& host, std::unique_ptr<CallerLink> link, std::string protocol)
    : host_(host), link_(std::move(link)), protocol_(std::move(protocol)) {
  link_->on_closed = [this] { CallerGone(); };
  link_->on_identified = [this](const Identity& who) {
    StartCall(CallPlayer{who.name, who.user_record}, who.charset);
  };
  link_->on_login_screen = [this] { StartLogin(); };
  login_timer_ = host_.loop().After(host_.config().login_seconds, [this] {
    login_timer_ = 0;
    LoginTimedOut();
  });
}

Session::~Session() {
  if (login_timer_ != 0) host_.loop().Cancel(login_timer_);
  CloseDoorTerminal();
}

void Session::StartLogin() {
  const double wait = host_.backoff().WaitFor(link_->address(), EventLoop::Now());
  if (wait > 0) {
    link_->Send(LoginScreen::Notice("Too many failed logins from your address; try again in " +
                                    std::to_string(static_cast<int>(wait) + 1) + " seconds."));
    link_->Close(false);
    return;
  }
  login_.emplace(host_.config().bbs_name,
                 [this](std::string_view name) { return host_.accounts().NameTaken(name); });
  link_->on_input = [this](std::string_view bytes) { LoginInput(bytes); };
  link_->Send(login_->Start());
}

void Session::LoginInput(std::string_view bytes) {
  if (!login_) return;
  LoginScreen::Outcome outcome;
  link_->Send(login_->Feed(bytes, outcome));
  if (outcome.kind != LoginScreen::Outcome::Kind::kNone) LoginOutcome(outcome);
}

void Session::LoginOutcome(const LoginScreen::Outcome& outcome) {
  if (host_.backoff().WaitFor(link_->address(), EventLoop::Now()) > 0) {
    FailedLogin("Too many failed logins from your address; call again later.");
    return;
  }
  const bool registering = outcome.kind == LoginScreen::Outcome::Kind::kRegister;
  host_.passwords().Run(
      [registering, outcome](AccountStore& store) {
        return registering ? store.Register(outcome.name, outcome.password, outcome.charset)
                           : store.Login(outcome.name, outcome.password);
      },
      [this, alive = std::weak_ptr<int>(alive_), registering,
       name = outcome.name](std::optional<Account> account) {
        if (!alive.expired()) AccountChecked(registering, name, std::move(account));
      });
}

// The password worker's answer; the caller may have gone or run out of time meanwhile.
void Session::AccountChecked(bool registered, const std::string& name,
                             std::optional<Account> account) {
  if (link_ended_ || !login_) return;
  const std::string& address = link_->address();
  if (registered) {
    if (!account) {
      link_->Send(login_->Refuse("That name was just taken; choose another."));
      return;
    }
    LogEvent("new player " + text::Quoted(account->name) + " from " + address);
  } else {
    if (!account) {
      host_.backoff().Failed(address, EventLoop::Now());
      LogEvent("failed login as " + text::Quoted(name) + " from " + address);
      FailedLogin("Wrong name or password.");
      return;
    }
    LogEvent("login " + text::Quoted(account->name) + " from " + address);
  }
  host_.backoff().Succeeded(address);
  login_.reset();
  StartCall(CallPlayer{account->name, account->id + 1}, account->charset);
}

void Session::FailedLogin(std::string_view reason) {
  if (++failures_ >= kMostFailuresPerCall ||
      host_.backoff().WaitFor(link_->address(), EventLoop::Now()) > 0) {
    link_->Send(LoginScreen::Notice(reason));
    link_->Close(false);
    login_.reset();
    return;
  }
  link_->Send(login_->Refuse(reason));
}

void Session::LoginTimedOut() {
  if (door_.pid > 0 || link_ended_) return;
  LogEvent("login time-out from " + link_->address());
  link_->Send(LoginScreen::Notice("Time is up for the login. Goodbye."));
  login_.reset();
  link_->on_input = nullptr;
  link_->Close(false);
}

void Session::StartCall(const CallPlayer& player, Charset charset) {
  if (login_timer_ != 0) {
    host_.loop().Cancel(login_timer_);
    login_timer_ = 0;
  }
  link_->on_input = nullptr;
  player_ = player;
  charset_ = link_->TranslatesCharset() ? Charset::kCp437 : charset;
  node_ = host_.nodes().Take();
  if (node_ == 0) {
    LogEvent("server full, " + text::Quoted(player.name) + " turned away");
    link_->Send(LoginScreen::Notice("All " + std::to_string(host_.config().nodes) +
                                    " nodes are busy. Please call again later."));
    link_->Close(false);
    return;
  }
  const int socket = charset_ == Charset::kCp437 ? link_->HandOver() : -1;
  try {
    door_ = StartDoorProcess(host_.config(), host_.door_program(), node_, player, socket,
                             link_->rows());
  } catch (const std::exception& error) {
    LogEvent(std::string("node ") + std::to_string(node_) + ": " + error.what());
    host_.nodes().Free(node_);
    node_ = 0;
    if (socket >= 0) {
      close(socket);
      link_ended_ = true;
      CheckOver();
    } else {
      link_->Send(LoginScreen::Notice("The game could not be started. Please call again later."));
      link_->Close(false);
    }
    return;
  }
  call_start_ = std::chrono::system_clock::now();
  call_clock_ = std::chrono::steady_clock::now();
  if (socket >= 0) {
    // The door has its own copy now; the caller's close reaches it directly.
    close(socket);
    handed_over_ = true;
    link_ended_ = true;
  } else {
    fcntl(door_.pty_master, F_SETFL, fcntl(door_.pty_master, F_GETFL) | O_NONBLOCK);
    link_->on_input = [this](std::string_view bytes) { RelayToDoor(bytes); };
    link_->on_drained = [this] { WatchDoorTerminal(); };
    WatchDoorTerminal();
  }
  LogEvent("call start node " + std::to_string(node_) + " " + text::Quoted(player.name) + " " + protocol_ +
           (charset_ == Charset::kUtf8 ? " utf-8" : " cp437") + " pid " +
           std::to_string(door_.pid));
  host_.CallStarted(*this, door_.pid);
}

void Session::WatchDoorTerminal() {
  if (door_.pty_master < 0 || door_let_go_) return;
  short events = 0;
  if (link_->Backlog() < kMostBacklog) events |= POLLIN;
  if (!to_door_.empty()) events |= POLLOUT;
  host_.loop().Watch(door_.pty_master, events, [this](short revents) {
    if (revents & POLLOUT) FlushToDoor();
    if (door_.pty_master >= 0 && (revents & (POLLIN | POLLHUP | POLLERR))) RelayFromDoor();
  });
}

void Session::RelayFromDoor() {
  char buffer[kReadSize];
  const ssize_t got = read(door_.pty_master, buffer, sizeof buffer);
  if (got > 0) {
    const std::string_view bytes(buffer, static_cast<std::size_t>(got));
    if (!link_ended_) link_->Send(charset_ == Charset::kUtf8 ? DoorToUtf8(bytes) : bytes);
    WatchDoorTerminal();
  } else if (got == 0 || (errno != EAGAIN && errno != EINTR)) {
    // The door has let go of its terminal: it is ending. Its exit comes through SIGCHLD.
    door_let_go_ = true;
    host_.loop().Unwatch(door_.pty_master);
  }
}

void Session::RelayToDoor(std::string_view bytes) {
  to_door_ += charset_ == Charset::kUtf8 ? from_caller_.Take(bytes) : std::string(bytes);
  FlushToDoor();
}

void Session::FlushToDoor() {
  while (!to_door_.empty() && door_.pty_master >= 0) {
    const ssize_t put = write(door_.pty_master, to_door_.data(), to_door_.size());
    if (put > 0) {
      to_door_.erase(0, static_cast<std::size_t>(put));
    } else if (put < 0 && errno == EINTR) {
      continue;
    } else {
      break;
    }
  }
  // A door that does not read holds the caller back, not the server's memory.
  if (!link_ended_) link_->PauseInput(to_door_.size() >= kMostBacklog);
  WatchDoorTerminal();
}

void Session::CloseDoorTerminal() {
  if (door_.pty_slave >= 0) {
    close(door_.pty_slave);
    door_.pty_slave = -1;
  }
  host_.loop().Close(door_.pty_master);
}

void Session::CallerGone() {
  link_ended_ = true;
  link_->on_input = nullptr;
  if (door_.pid > 0 && !door_ended_) {
    // The BBS's hang-up: the door's terminal goes away (SIGHUP and end of input follow).
    CloseDoorTerminal();
    return;
  }
  CheckOver();
}

void Session::DoorExited(int status) {
  door_ended_ = true;
  // What the door wrote before it exited still goes to the caller.
  if (door_.pty_master >= 0) {
    char buffer[kReadSize];
    for (ssize_t got; (got = read(door_.pty_master, buffer, sizeof buffer)) > 0;) {
      const std::string_view bytes(buffer, static_cast<std::size_t>(got));
      if (!link_ended_) link_->Send(charset_ == Charset::kUtf8 ? DoorToUtf8(bytes) : bytes);
    }
    CloseDoorTerminal();
  }
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(
                           std::chrono::steady_clock::now() - call_clock_)
                           .count();
  LogEvent("call end node " + std::to_string(node_) + " " + text::Quoted(player_.name) + " " +
           ExitText(status) + " after " + std::to_string(seconds) + " s");
  host_.nodes().Free(node_);
  host_.CallEnded(*this);
  if (!link_ended_) link_->Close(false);
  CheckOver();
}

void Session::HangUp() {
  if (door_.pid > 0 && !door_ended_) {
    kill(door_.pid, SIGHUP);
    CloseDoorTerminal();
    return;
  }
  if (!link_ended_) link_->Close(true);
}

void Session::CheckOver() {
  const bool door_done = door_.pid <= 0 || door_ended_;
  if (link_ended_ && door_done && !over_reported_) {
    over_reported_ = true;
    host_.SessionOver(*this);
  }
}

}  // namespace server
