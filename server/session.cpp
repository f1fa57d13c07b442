// A caller's session: login, node, door, hang-up.
#include "server/session.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <utility>

#include "server/log.h"
#include "server/node_lock.h"
#include "server/wording.h"
#include "text/quote.h"

namespace server {
namespace {

// How long a login that ended the player's other call waits for it to end, and how often it
// looks (the other door's write-back is quick; a door that ignores its hang-up is killed by
// then only when the server stops).
constexpr double kOtherCallSeconds = 15;
constexpr double kOtherCallStep = 0.2;

constexpr char kCallNotStarted[] = "The server could not start your call; please try later.";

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
    const CallPlayer player{who.name, who.user_record};
    if (!who.ask_charset || !AskedWayIn()) {
      StartCall(player, who.charset);
      return;
    }
    MakeLogin();
    login_->AskCharsetOf(player, who.user_record - 1);
  };
  link_->on_login_screen = [this] { StartLogin(); };
  timer_ = host_.loop().After(host_.config().login_seconds, [this] {
    timer_ = 0;
    LoginTimedOut();
  });
}

Session::~Session() {
  StopTimer();
  relay_.reset();
  CloseDoorTerminal();
  if (handed_socket_ >= 0) close(handed_socket_);
  if (door_.node_lock >= 0) close(door_.node_lock);
}

void Session::Begin(bool login_screen) {
  link_->Start();
  if (login_screen) StartLogin();
}

// Where the box question is asked and its answer remembered: telnet and SSH. The web page
// shows the game's CP437 itself, whatever the player's system.
std::optional<AskedWay> Session::AskedWayIn() const {
  if (link_->TranslatesCharset()) return std::nullopt;
  if (protocol_ == "telnet") return AskedWay::kTelnet;
  if (protocol_ == "ssh") return AskedWay::kSsh;
  return std::nullopt;
}

void Session::MakeLogin() {
  login_.emplace(host_, *link_, protocol_, AskedWayIn(),
                 [this](const CallPlayer& player, Charset charset) { StartCall(player, charset); });
}

void Session::StartLogin() {
  if (link_ended_ || door_.pid > 0) return;
  MakeLogin();
  login_->Start();
}

// Whatever state the link is in: a login still on the screen is told goodbye, and the
// connection is ended a few seconds later if it has not gone by then.
void Session::LoginTimedOut() {
  if (door_.pid > 0 || over_reported_) return;
  if (!link_ended_) {
    if (login_) {
      login_->TimeUp();
    } else {
      LogEvent("login time-out from " + link_->address());
      link_->Send(LoginScreen::Notice("Time is up for the login. Goodbye."));
      link_->Close(false);
    }
  }
  AwaitGoodbye();
}

// The link is closing once what was sent has left; a caller who does not take it is cut off.
void Session::AwaitGoodbye() {
  if (link_ended_) {
    CheckOver();
    return;
  }
  StopTimer();
  timer_ = host_.loop().After(kGoodbyeSeconds, [this] {
    timer_ = 0;
    link_->Close(true);
    CallerGone();
  });
}

void Session::StopTimer() {
  if (timer_ == 0) return;
  host_.loop().Cancel(timer_);
  timer_ = 0;
}

void Session::StartCall(const CallPlayer& player, Charset charset) {
  if (link_ended_ || door_.pid > 0) return;
  // One call an account: a player already in a call is asked whether to end it and play here.
  if (Session* other = host_.CallOf(player.name); other != nullptr && other != this) {
    AskToEndOtherCall(player, charset, other->node());
    return;
  }
  if (!host_.RoomForCallFrom(link_->address())) {
    LogEvent("call of " + text::Quoted(player.name) + " from " + link_->address() + " refused: " +
             std::to_string(host_.config().max_calls_per_address) + " calls from there already");
    link_->Send(LoginScreen::Notice("Your address has " +
                                    std::to_string(host_.config().max_calls_per_address) +
                                    " calls running already. Please call again later."));
    link_->Close(false);
    AwaitGoodbye();
    return;
  }
  StopTimer();
  link_->on_input = nullptr;
  player_ = player;
  charset_ = link_->TranslatesCharset() ? Charset::kCp437 : charset;
  int node_lock = -1;
  try {
    node_ = host_.nodes().Take([&](int node) {
      node_lock = HoldNode(host_.config(), node);
      return node_lock >= 0;
    });
  } catch (const std::exception& error) {
    LogEvent("no node for " + text::Quoted(player.name) + ": " + error.what());
    link_->Send(LoginScreen::Notice(kCallNotStarted));
    link_->Close(false);
    AwaitGoodbye();
    return;
  }
  if (node_ == 0) {
    LogEvent("server full, " + text::Quoted(player.name) + " turned away");
    link_->Send(LoginScreen::Notice(NodesBusyText(host_.config().nodes)));
    link_->Close(false);
    AwaitGoodbye();
    return;
  }
  const int socket = charset_ == Charset::kCp437 ? link_->HandOver() : -1;
  try {
    door_ = StartDoorProcess(host_.config(), host_.door_program(), node_, node_lock, player, socket,
                             link_->rows());
  } catch (const std::exception& error) {
    LogEvent(std::string("node ") + std::to_string(node_) + ": " + error.what());
    close(node_lock);
    host_.nodes().Free(node_);
    node_ = 0;
    if (socket >= 0) {
      // The line is no longer the link's: the caller is told on it directly.
      const std::string notice = LoginScreen::Notice(kCallNotStarted);
      [[maybe_unused]] const ssize_t sent =
          send(socket, notice.data(), notice.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
      close(socket);
      link_ended_ = true;
      CheckOver();
    } else {
      link_->Send(LoginScreen::Notice(kCallNotStarted));
      link_->Close(false);
      AwaitGoodbye();
    }
    return;
  }
  call_start_ = std::chrono::system_clock::now();
  call_clock_ = host_.loop().Now();
  if (socket >= 0) {
    // The door has its own copy now and reads the caller directly; the caller's close reaches
    // it, and its exit closes the connection once this copy is closed too (DoorExited).
    handed_socket_ = socket;
    link_ended_ = true;
  } else {
    relay_.emplace(host_.loop(), *link_, std::exchange(door_.pty_master, -1), charset_);
  }
  LogEvent("call start node " + std::to_string(node_) + " " + text::Quoted(player.name) + " " +
           protocol_ + (charset_ == Charset::kUtf8 ? " utf-8" : " cp437") + " pid " +
           std::to_string(door_.pid));
  host_.CallStarted(*this, door_.pid);
}

// "Y" ends the other call as a hang-up would (its door writes back what it holds and exits),
// and this one starts once it has; "N" hangs up. The login's time limit still runs meanwhile.
void Session::AskToEndOtherCall(const CallPlayer& player, Charset charset, int node) {
  link_->Send(LoginScreen::Notice("You are playing on node " + std::to_string(node) + " already.") +
              "\r\n  End that call and play here (Y/N)? ");
  link_->on_input = [this, player, charset](std::string_view keys) {
    for (const char key : keys) {
      if (key == 'y' || key == 'Y' || key == 'n' || key == 'N') {
        // Answered: the rest runs after this handler, which is let go of here.
        const bool end_it = key == 'y' || key == 'Y';
        host_.loop().After(0, [this, alive = std::weak_ptr<int>(alive_), player, charset, end_it] {
          if (!alive.expired()) OtherCallAnswered(player, charset, end_it);
        });
        link_->on_input = nullptr;
        return;
      }
    }
  };
}

void Session::OtherCallAnswered(const CallPlayer& player, Charset charset, bool end_it) {
  if (link_ended_) return;
  if (!end_it) {
    link_->Send("N" + LoginScreen::Notice("Goodbye."));
    link_->Close(false);
    AwaitGoodbye();
    return;
  }
  link_->Send("Y\r\n");
  if (Session* other = host_.CallOf(player.name)) {
    LogEvent("call of " + text::Quoted(player.name) + " on node " + std::to_string(other->node()) +
             " ended for a login from " + link_->address());
    other->HangUp();
  }
  AwaitOtherCallsEnd(player, charset, kOtherCallSeconds);
}

void Session::AwaitOtherCallsEnd(const CallPlayer& player, Charset charset, double seconds) {
  if (link_ended_) return;
  if (host_.CallOf(player.name) == nullptr) {
    StartCall(player, charset);
    return;
  }
  if (seconds <= 0) {
    link_->Send(LoginScreen::Notice("The other call has not ended. Please call again later."));
    link_->Close(false);
    AwaitGoodbye();
    return;
  }
  host_.loop().After(kOtherCallStep,
                     [this, alive = std::weak_ptr<int>(alive_), player, charset, seconds] {
                       if (!alive.expired())
                         AwaitOtherCallsEnd(player, charset, seconds - kOtherCallStep);
                     });
}

void Session::CloseDoorTerminal() {
  if (door_.pty_slave >= 0) {
    close(door_.pty_slave);
    door_.pty_slave = -1;
  }
  if (relay_) relay_->CloseTerminal();
  host_.loop().Close(door_.pty_master);
}

void Session::CallerGone() {
  if (link_ended_) {
    CheckOver();
    return;
  }
  link_ended_ = true;
  link_->on_input = nullptr;
  if (login_) login_->LinkEnded();
  if (relay_) relay_->CallerGone();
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
  if (relay_) relay_->Finish();
  CloseDoorTerminal();
  if (handed_socket_ >= 0) {
    if (stopping_) TellStopping();
    close(handed_socket_);
    handed_socket_ = -1;
  }
  const auto seconds = static_cast<long long>(std::floor(host_.loop().Now() - call_clock_));
  LogEvent("call end node " + std::to_string(node_) + " " + text::Quoted(player_.name) + " " +
           ExitText(status) + " after " + std::to_string(seconds) + " s");
  // The door's copy of the lock went with it; the node is free once this one goes too.
  close(door_.node_lock);
  door_.node_lock = -1;
  host_.nodes().Free(node_);
  host_.CallEnded(*this);
  if (!link_ended_) link_->Close(false);
  CheckOver();
}

double Session::idle_seconds() const {
  const double in_call = host_.loop().Now() - call_clock_;
  if (handed_socket_ >= 0) {
    tcp_info info{};
    socklen_t length = sizeof info;
    if (getsockopt(handed_socket_, IPPROTO_TCP, TCP_INFO, &info, &length) == 0) {
      return std::min(info.tcpi_last_data_recv / 1000.0, in_call);
    }
  }
  return relay_ ? host_.loop().Now() - relay_->last_input() : in_call;
}

void Session::HangUp() {
  stopping_ = true;
  if (door_.pid > 0 && !door_ended_) {
    kill(door_.pid, SIGHUP);
    CloseDoorTerminal();
    // On a socket the door has taken over, the door speaks until it exits: the word follows
    // its last bytes then (DoorExited), not in the middle of them.
    if (handed_socket_ < 0) TellStopping();
    return;
  }
  if (!link_ended_) {
    TellStopping();
    login_.reset();
    link_->on_input = nullptr;
    link_->Close(false);
    AwaitGoodbye();
  }
}

// The same words in either character set: they are plain ASCII. At the login they come in
// the login screen's style.
void Session::TellStopping() {
  const std::string text = door_.pid > 0 ? "\r\n\r\n" + std::string(kStoppingText) + "\r\n"
                                         : LoginScreen::Notice(kStoppingText);
  if (handed_socket_ >= 0) {
    // Best effort, without waiting: the door's last bytes may still fill the socket.
    send(handed_socket_, text.data(), text.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
  } else if (!link_ended_) {
    link_->Send(text);
  }
}

void Session::CheckOver() {
  const bool door_done = door_.pid <= 0 || door_ended_;
  if (link_ended_ && door_done && !over_reported_) {
    over_reported_ = true;
    StopTimer();
    host_.SessionOver(*this);
  }
}

}  // namespace server
