// The login screen of a direct telnet player, drawn in the game's CP437 ANSI style: a
// returning player gives name and password; a new player types NEW, then chooses a name, a
// password (twice) and the terminal's character set; a player who types PASSWORD gives his
// name, his password and a new one (twice) to change it. Pure: the screen takes the caller's
// bytes and gives the bytes to send back; when it needs the accounts it stops with an
// Outcome, and the session answers with Refuse() (back to the name, with a reason) or ends
// the login. Uniqueness of a new name is asked through `name_taken` as soon as it is typed.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "server/accounts.h"
#include "server/line_editor.h"
#include "server/password_rule.h"

namespace server {

class LoginScreen {
 public:
  struct Outcome {
    enum class Kind { kNone, kLogin, kRegister, kChangePassword };
    Kind kind = Kind::kNone;
    std::string name;
    std::string password;
    Charset charset = Charset::kCp437;
    std::string new_password;  // kChangePassword
  };

  LoginScreen(std::string bbs_name, std::function<bool(std::string_view)> name_taken);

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
  Step step_ = Step::kName;
  LineEditor editor_;
  std::string name_;
  std::string password_;
  std::string new_password_;
};

}  // namespace server
