// The login screen's steps and texts.
#include "server/login_screen.h"

#include "server/names.h"
#include "text/ascii.h"

namespace server {
namespace {

const std::string kReset = "\x1B[0m";
const std::string kFrame = "\x1B[0;1;31m";   // bright red
const std::string kTitle = "\x1B[0;1;33m";   // yellow
const std::string kText = "\x1B[0;36m";      // cyan
const std::string kPrompt = "\x1B[0;1;37m";  // white
const std::string kAnswer = "\x1B[0;1;32m";  // bright green
const std::string kWarning = "\x1B[0;1;35m";

// The CP437 double-line frame, and its plain ASCII form.
struct Frame {
  char top_left, top_right, bottom_left, bottom_right, horizontal, vertical;
};
constexpr Frame kCp437Frame{'\xC9', '\xBB', '\xC8', '\xBC', '\xCD', '\xBA'};
constexpr Frame kAsciiFrame{'+', '+', '+', '+', '=', '|'};
// The box of the question, shown in CP437: it looks like a box only on a CP437 terminal.
constexpr Frame kBox = kCp437Frame;
constexpr std::size_t kInside = 50;
// One byte more than a password may have, so that a longer one is seen and refused, not cut.
constexpr std::size_t kPasswordField = kMaxPasswordLength + 1;

std::string Centred(std::string_view text) {
  std::string cut(text.substr(0, kInside));
  const std::size_t left = (kInside - cut.size()) / 2;
  return std::string(left, ' ') + cut + std::string(kInside - cut.size() - left, ' ');
}

// `text` with every byte beyond ASCII as '?': what reads the same in either character set.
std::string PlainAscii(std::string text) {
  for (char& c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) c = '?';
  }
  return text;
}

std::string FrameRow(const Frame& frame, std::string_view colour, std::string_view text) {
  return "     " + kFrame + frame.vertical + std::string(colour) + Centred(text) + kFrame +
         frame.vertical + "\r\n";
}

}  // namespace

LoginScreen::LoginScreen(std::string bbs_name, std::function<bool(std::string_view)> name_taken,
                         bool asks_charset, std::function<std::optional<Charset>()> certain_charset)
    : bbs_name_(std::move(bbs_name)),
      name_taken_(std::move(name_taken)),
      asks_charset_(asks_charset),
      certain_charset_(std::move(certain_charset)) {}

std::string LoginScreen::Start() {
  const Frame& frame = asks_charset_ ? kAsciiFrame : kCp437Frame;
  const std::string rule(kInside, frame.horizontal);
  std::string out = kReset + "\x1B[2J\x1B[H\r\n";
  out += "     " + kFrame + frame.top_left + rule + frame.top_right + "\r\n";
  out += FrameRow(frame, kTitle, "B R A W L T O N");
  out += FrameRow(frame, kText, "Pro wrestling: train, then fight for the top ten");
  out += FrameRow(frame, kText, bbs_name_);
  if (!news_.empty()) out += FrameRow(frame, kTitle, asks_charset_ ? PlainAscii(news_) : news_);
  out += "     " + kFrame + frame.bottom_left + rule + frame.bottom_right + "\r\n\r\n";
  out += kText + "  New here? Type " + kPrompt + "NEW" + kText + " as your name.\r\n";
  out += kText + "  To change your password, type " + kPrompt + "PASSWORD" + kText +
         " as your name.\r\n";
  if (asks_charset_) {
    out += kText + "  Odd characters in the game? Type " + kPrompt + "CHARSET" + kText +
           " as your name to answer the box question again.\r\n";
  }
  return out + Ask(Step::kName);
}

std::string LoginScreen::Notice(std::string_view text) {
  return "\r\n" + kWarning + "  " + std::string(text) + kReset + "\r\n";
}

std::string LoginScreen::Ask(Step step) {
  step_ = step;
  std::string prompt;
  switch (step) {
    case Step::kName:
      editor_.Begin(kMaxNameLength, false);
      prompt = "Your name: ";
      break;
    case Step::kPassword:
      editor_.Begin(kPasswordField, true);
      prompt = "Password: ";
      break;
    case Step::kNewName:
      editor_.Begin(kMaxNameLength, false);
      prompt = "Choose your name (2 to 25 characters): ";
      break;
    case Step::kNewPassword:
      editor_.Begin(kPasswordField, true);
      prompt = "Choose a password (at least 6 characters): ";
      break;
    case Step::kNewPasswordAgain:
      editor_.Begin(kPasswordField, true);
      prompt = "The password once more: ";
      break;
    case Step::kCharset:
      editor_.Begin(1, false);
      prompt = std::string("Does this look like a box: ") + kBox.top_left + kBox.horizontal +
               kBox.top_right + kBox.bottom_left + kBox.horizontal + kBox.bottom_right + " (Y/N)? ";
      break;
    case Step::kChangeName:
      editor_.Begin(kMaxNameLength, false);
      prompt = "Whose password? Your name: ";
      break;
    case Step::kChangePassword:
      editor_.Begin(kPasswordField, true);
      prompt = "Your password now: ";
      break;
    case Step::kChangeNewPassword:
      editor_.Begin(kPasswordField, true);
      prompt = "The new password (at least 6 characters): ";
      break;
    case Step::kChangeNewPasswordAgain:
      editor_.Begin(kPasswordField, true);
      prompt = "The new password once more: ";
      break;
    case Step::kDone:
      return "";
  }
  return "\r\n" + kPrompt + "  " + prompt + kAnswer;
}

std::string LoginScreen::Refuse(std::string_view reason) {
  choose_charset_ = chooses_again_;
  return Notice(reason) + Ask(Step::kName);
}

std::string LoginScreen::AskCharset() {
  charset_after_login_ = true;
  return Ask(Step::kCharset);
}

std::string LoginScreen::Feed(std::string_view bytes, Outcome& outcome) {
  outcome = Outcome{};
  std::string out;
  for (std::size_t i = 0; i < bytes.size() && step_ != Step::kDone; ++i) {
    if (!editor_.Take(static_cast<unsigned char>(bytes[i]), out)) continue;
    out += Finish(outcome);
    if (outcome.kind != Outcome::Kind::kNone) break;
  }
  return out;
}

// The line just ended: the next step, or an outcome for the session.
std::string LoginScreen::Finish(Outcome& outcome) {
  const std::string line = CleanName(editor_.text());
  switch (step_) {
    case Step::kName:
      if (line.empty()) return Ask(Step::kName);
      if (IsNewPlayerWord(line)) return Ask(Step::kNewName);
      if (IsPasswordChangeWord(line)) return Ask(Step::kChangeName);
      if (asks_charset_ && IsCharsetWord(line)) {
        choose_charset_ = true;
        return Ask(Step::kName);
      }
      name_ = line;
      return Ask(Step::kPassword);
    case Step::kPassword:
      step_ = Step::kDone;
      outcome = {Outcome::Kind::kLogin, name_, editor_.text(),
                 Charset::kCp437,       "",    choose_charset_};
      return kReset + "\r\n";
    case Step::kNewName: {
      std::string problem = NameProblem(line);
      if (problem.empty() && name_taken_(line)) problem = "That name is taken.";
      if (!problem.empty()) return Notice(problem) + Ask(Step::kNewName);
      name_ = line;
      return Ask(Step::kNewPassword);
    }
    case Step::kNewPassword:
      if (const std::string problem = PasswordProblem(editor_.text()); !problem.empty()) {
        return Notice(problem) + Ask(Step::kNewPassword);
      }
      password_ = editor_.text();
      return Ask(Step::kNewPasswordAgain);
    case Step::kNewPasswordAgain:
      if (editor_.text() != password_) {
        return Notice("The two passwords differ.") + Ask(Step::kNewPassword);
      }
      if (asks_charset_ && !(certain_charset_ && certain_charset_())) return Ask(Step::kCharset);
      step_ = Step::kDone;
      outcome = {Outcome::Kind::kRegister,
                 name_,
                 password_,
                 certain_charset_ && certain_charset_() ? *certain_charset_() : Charset::kCp437,
                 "",
                 false};
      password_.clear();
      return kReset + "\r\n";
    case Step::kCharset: {
      const std::string answer = text::UpperCase(editor_.text());
      if (answer != "Y" && answer != "N") return Ask(Step::kCharset);
      step_ = Step::kDone;
      const Charset charset = answer == "Y" ? Charset::kCp437 : Charset::kUtf8;
      if (charset_after_login_) {
        outcome = {Outcome::Kind::kCharsetChosen, name_, "", charset, "", false};
      } else {
        outcome = {Outcome::Kind::kRegister, name_, password_, charset, "", false};
      }
      password_.clear();
      return kReset + "\r\n";
    }
    case Step::kChangeName:
      if (line.empty()) return Ask(Step::kChangeName);
      name_ = line;
      return Ask(Step::kChangePassword);
    case Step::kChangePassword:
      password_ = editor_.text();
      return Ask(Step::kChangeNewPassword);
    case Step::kChangeNewPassword:
      if (const std::string problem = PasswordProblem(editor_.text()); !problem.empty()) {
        return Notice(problem) + Ask(Step::kChangeNewPassword);
      }
      new_password_ = editor_.text();
      return Ask(Step::kChangeNewPasswordAgain);
    case Step::kChangeNewPasswordAgain:
      if (editor_.text() != new_password_) {
        return Notice("The two passwords differ.") + Ask(Step::kChangeNewPassword);
      }
      step_ = Step::kDone;
      outcome = {
          Outcome::Kind::kChangePassword, name_, password_, Charset::kCp437, new_password_, false};
      password_.clear();
      new_password_.clear();
      return kReset + "\r\n";
    case Step::kDone:
      break;
  }
  return "";
}

}  // namespace server
