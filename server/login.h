// The login of one caller on the login screen (every telnet and web caller, and an SSH
// caller who came in as "new"): the screen is fed the caller's bytes, its names and passwords
// go to the login checks (login_checks.h), and three failures, or an address that must wait,
// end the connection. Each name tried for a new account counts as a failed login. A locked
// account is told so and
// let go; a change of password goes back to the name. A player who is in is handed to
// `logged_in`; what happens next (a node, the door) is the session's. On telnet and SSH a
// player is asked the box question once for that way in (and whenever he asks to answer it
// again); his answer is remembered with his account.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "server/accounts.h"
#include "server/caller_link.h"
#include "server/charset.h"
#include "server/door_process.h"
#include "server/login_checks.h"
#include "server/login_screen.h"

namespace server {

class SessionHost;

class Login {
 public:
  using LoggedIn = std::function<void(const CallPlayer& player, Charset charset)>;

  // `protocol` names the listener in the log. `way`: where the terminal's character set is
  // asked and remembered (telnet, SSH); nothing for the web page, which shows the game's CP437
  // itself.
  Login(SessionHost& host, CallerLink& link, std::string protocol, std::optional<AskedWay> way,
        LoggedIn logged_in);
  ~Login();
  Login(const Login&) = delete;
  Login& operator=(const Login&) = delete;

  // Draws the screen and takes the caller's input (or turns an address that must wait away).
  void Start();
  // A player the protocol identified (an SSH account) whose answer to the box question on this
  // way in is not known yet: only the question, then he is in.
  void AskCharsetOf(const CallPlayer& player, long long account_id);
  // The time for the login is up: the caller is told, and the connection closed.
  void TimeUp();
  // The connection has ended: nothing more is sent, and an answer still to come is dropped.
  void LinkEnded();

 private:
  void Input(std::string_view bytes);
  void Outcome(const LoginScreen::Outcome& outcome);
  bool NameTaken(std::string_view name);
  void AccountChecked(CheckAnswer answer);
  void Failed(std::string_view reason);
  void CharsetChosen(Charset charset);
  void Stop();

  SessionHost& host_;
  CallerLink& link_;
  std::string protocol_;
  std::optional<AskedWay> way_;
  LoggedIn logged_in_;
  std::optional<LoginScreen> screen_;
  // The player who is in, while he answers the box question.
  CallPlayer asked_player_;
  long long asked_account_ = 0;
  int failures_ = 0;
  int names_tried_ = 0;             // for a new account, each a failure until the account is made
  bool registering_ = false;        // the check under way makes an account
  bool changing_password_ = false;  // or changes a password
  bool choose_charset_ = false;     // and asks the box question again
  bool link_ended_ = false;
  // Held by the checks' answers, which may come after the login is gone (or its caller).
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace server
