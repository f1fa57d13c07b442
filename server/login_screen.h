// The login screen of a direct player, in the game's ANSI colours: a returning player gives
// name and password; a new player types NEW, then chooses a name, a password (twice) and, where
// the terminal's character set is asked, answers the box question; a player who types PASSWORD
// gives his name, his password and a new one (twice) to change it; one who types CHARSET logs
// in and answers the box question again. Where the character set is not known yet (telnet,
// SSH) everything up to the question is plain ASCII, so that it reads right in CP437 and in
// UTF-8 alike; the web page, which shows the game's CP437 itself, gets the CP437 frame and no
// question. Pure: the screen takes the caller's
// bytes and gives the bytes to send back; when it needs the accounts it stops with an
// Outcome, and the session answers with Refuse() (back to the name, with a reason) or ends
// the login. Uniqueness of a new name is asked through `name_taken` as soon as it is typed.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "server/accounts.h"
#include "server/line_editor.h"
#include "server/password_rule.h"

namespace server {

class LoginScreen {
 public:
  struct Outcome {
    enum class Kind { kNone, kLogin, kRegister, kChangePassword, kCharsetChosen };
    Kind kind = Kind::kNone;
    std::string name;
    std::string password;
    Charset charset = Charset::kCp437;
    std::string new_password;     // kChangePassword
    bool choose_charset = false;  // kLogin: the player asked to answer the box question again
  };

  // `certain_charset`, when given, tells a character set the client made certain (its terminal
  // type); the box question is then not asked.
  LoginScreen(std::string bbs_name, std::function<bool(std::string_view)> name_taken,
              bool asks_charset = true,
              std::function<std::optional<Charset>()> certain_charset = nullptr);

  // A line under the board's name on the screen, such as the league's champion (CP437, no
  // control bytes); none when empty.
  void SetNews(std::string news) { news_ = std::move(news); }
  // The whole screen, drawn on connecting.
  std::string Start();
  // Takes what the caller typed; returns what to send. When a step needs the accounts the
  // screen stops taking bytes and `outcome` is filled (else its kind is kNone).
  std::string Feed(std::string_view bytes, Outcome& outcome);
  // The account step failed: says why and asks for the name again.
  std::string Refuse(std::string_view reason);
  // The box question for a player who is in; its answer is a kCharsetChosen outcome.
  std::string AskCharset();
  // The player asked beforehand to answer the box question again: his login asks it.
  void ChooseCharsetAgain() { choose_charset_ = chooses_again_ = asks_charset_; }
  // A line of the screen's style, for the session's own words (a full server, a time-out).
  static std::string Notice(std::string_view text);

 private:
  enum class Step {
    kName,
    kPassword,
    kNewName,
    kNewPassword,
    kNewPasswordAgain,
    kCharset,
    kChangeName,
    kChangePassword,
    kChangeNewPassword,
    kChangeNewPasswordAgain,
    kDone
  };
  std::string Ask(Step step);
  std::string Finish(Outcome& outcome);

  std::string bbs_name_;
  std::string news_;
  std::function<bool(std::string_view)> name_taken_;
  bool asks_charset_;
  std::function<std::optional<Charset>()> certain_charset_;
  bool choose_charset_ = false;
  bool chooses_again_ = false;  // on every try of this connection
  bool charset_after_login_ = false;
  Step step_ = Step::kName;
  LineEditor editor_;
  std::string name_;
  std::string password_;
  std::string new_password_;
};

}  // namespace server
