// The login screen's session side: checks, failures, the names tried, the box question.
#include "server/login.h"

#include <utility>

#include "league/exchange.h"
#include "league/list_files.h"
#include "server/log.h"
#include "server/session.h"
#include "text/quote.h"

namespace server {
namespace {

constexpr int kMostFailuresPerCall = 3;

const char* WayName(AskedWay way) { return way == AskedWay::kTelnet ? "telnet" : "ssh"; }
const char* CharsetName(Charset charset) { return charset == Charset::kUtf8 ? "utf-8" : "cp437"; }

}  // namespace

Login::Login(SessionHost& host, CallerLink& link, std::string protocol, std::optional<AskedWay> way,
             LoggedIn logged_in)
    : host_(host),
      link_(link),
      protocol_(std::move(protocol)),
      way_(way),
      logged_in_(std::move(logged_in)) {}

Login::~Login() { Stop(); }

void Login::Start() {
  if (link_ended_) return;
  const double wait = host_.checks().WaitFor(link_.address());
  if (wait > 0) {
    link_.Send(LoginScreen::Notice("Too many failed logins from your address; try again in " +
                                   std::to_string(static_cast<int>(wait) + 1) + " seconds."));
    link_.Close(false);
    return;
  }
  screen_.emplace(
      host_.config().bbs_name, [this](std::string_view name) { return NameTaken(name); },
      way_.has_value(), [this] { return link_.CertainCharset(); });
  // The league's champion, when the board is in a league (its table as last taken).
  if (auto table = league::TableIn(host_.config().game_folder)) {
    screen_->SetNews(league::ChampionText(*table));
  }
  if (link_.AsksToChooseCharset()) screen_->ChooseCharsetAgain();
  link_.on_input = [this](std::string_view bytes) { Input(bytes); };
  link_.Send(screen_->Start());
}

// A name tried for a new account tells whether it exists, as a login would: it counts as a
// failed login of the address (taken back once the caller has made an account), and an
// address that must wait then is turned away.
bool Login::NameTaken(std::string_view name) {
  const bool taken = host_.accounts().NameTaken(name);
  LogEvent("name tried " + text::Quoted(name) + " from " + link_.address() + " (" + protocol_ +
           ")" + (taken ? ": taken" : ""));
  host_.checks().CountFailure(link_.address());
  ++names_tried_;
  if (host_.checks().WaitFor(link_.address()) > 0) {
    host_.loop().After(0, [this, alive = std::weak_ptr<int>(alive_)] {
      if (!alive.expired() && screen_) {
        Failed("Too many tries from your address; call again later.");
      }
    });
  }
  return taken;
}

void Login::AskCharsetOf(const CallPlayer& player, long long account_id) {
  if (link_ended_ || !way_) return;
  screen_.emplace(
      host_.config().bbs_name, [](std::string_view) { return true; }, true);
  asked_player_ = player;
  asked_account_ = account_id;
  link_.on_input = [this](std::string_view bytes) { Input(bytes); };
  link_.Send(
      LoginScreen::Notice("Welcome, " + player.name + ". One question about your terminal first.") +
      screen_->AskCharset());
}

void Login::Input(std::string_view bytes) {
  if (!screen_) return;
  LoginScreen::Outcome outcome;
  link_.Send(screen_->Feed(bytes, outcome));
  if (screen_ && outcome.kind != LoginScreen::Outcome::Kind::kNone) Outcome(outcome);
}

void Login::Outcome(const LoginScreen::Outcome& outcome) {
  if (outcome.kind == LoginScreen::Outcome::Kind::kCharsetChosen) {
    CharsetChosen(outcome.charset);
    return;
  }
  CheckRequest request;
  request.registering = outcome.kind == LoginScreen::Outcome::Kind::kRegister;
  request.changing_password = outcome.kind == LoginScreen::Outcome::Kind::kChangePassword;
  registering_ = request.registering;
  changing_password_ = request.changing_password;
  choose_charset_ = outcome.choose_charset;
  request.name = outcome.name;
  request.password = outcome.password;
  request.new_password = outcome.new_password;
  request.charset = outcome.charset;
  request.address = link_.address();
  request.protocol = protocol_;
  // An answer the client's terminal type gave is this client's, not the player's.
  if (request.registering && way_ && !link_.CertainCharset()) {
    // The new player's answer to the box question, for this way in.
    request.registered = [way = *way_, charset = outcome.charset](AccountStore& store,
                                                                  Account& account) {
      store.RememberCharset(account.id, way, charset);
      (way == AskedWay::kTelnet ? account.telnet_charset : account.ssh_charset) = charset;
    };
  }
  host_.checks().Submit(std::move(request), alive_,
                        [this](CheckAnswer answer) { AccountChecked(std::move(answer)); });
}

// The checks' answer; the caller may have run out of time meanwhile.
void Login::AccountChecked(CheckAnswer answer) {
  if (link_ended_ || !screen_) return;
  if (answer.kind == CheckAnswer::Kind::kLocked || answer.kind == CheckAnswer::Kind::kNotSaved) {
    link_.Send(LoginScreen::Notice(answer.reason));
    Stop();
    link_.Close(false);
    return;
  }
  if (answer.kind != CheckAnswer::Kind::kIn) {
    Failed(answer.reason);
    return;
  }
  if (changing_password_) {
    // A change of password is a login that starts no call: the player logs in with the new one.
    link_.Send(screen_->Refuse("Your password is changed. Log in with the new one."));
    return;
  }
  Account& account = *answer.account;
  if (registering_) host_.checks().Forgive(link_.address(), std::exchange(names_tried_, 0));
  // Asked to answer the box question again: as if this way in had no answer yet.
  if (choose_charset_ && way_) {
    (*way_ == AskedWay::kTelnet ? account.telnet_charset : account.ssh_charset) = std::nullopt;
  }
  const CallPlayer player{account.name, account.id + 1};
  if (!way_) {
    Stop();
    logged_in_(player, Charset::kCp437);
    return;
  }
  // A terminal that names itself a BBS terminal shows the PC's characters for certain, whatever
  // the player's other clients on this way in do; nothing is remembered of it.
  if (const std::optional<Charset> certain = link_.CertainCharset()) {
    LogEvent("character set of " + text::Quoted(account.name) + " on " + WayName(*way_) + ": " +
             CharsetName(*certain) + " by the terminal type");
    Stop();
    logged_in_(player, *certain);
    return;
  }
  const std::optional<Charset> known = account.CharsetOn(*way_);
  if (!known) {
    asked_player_ = player;
    asked_account_ = account.id;
    link_.Send(screen_->AskCharset());
    return;
  }
  Stop();
  logged_in_(player, *known);
}

// The box question's answer: remembered for this way in, and the player is in.
void Login::CharsetChosen(Charset charset) {
  if (link_ended_ || !screen_ || !way_) return;
  try {
    host_.accounts().RememberCharset(asked_account_, *way_, charset);
  } catch (const std::exception& error) {
    LogEvent(std::string("character set not remembered: ") + error.what());
  }
  LogEvent("character set of " + text::Quoted(asked_player_.name) + " on " + WayName(*way_) + ": " +
           CharsetName(charset));
  Stop();
  logged_in_(asked_player_, charset);
}

// A try that did not get in: the screen asks again, unless this was the third or the address
// must wait now.
void Login::Failed(std::string_view reason) {
  if (++failures_ >= kMostFailuresPerCall || host_.checks().WaitFor(link_.address()) > 0) {
    link_.Send(LoginScreen::Notice(reason));
    Stop();
    link_.Close(false);
    return;
  }
  link_.Send(screen_->Refuse(reason));
}

void Login::TimeUp() {
  if (link_ended_ || !screen_) return;  // not on the screen, or already saying goodbye
  LogEvent("login time-out from " + link_.address());
  link_.Send(LoginScreen::Notice("Time is up for the login. Goodbye."));
  Stop();
  link_.Close(false);
}

void Login::LinkEnded() {
  link_ended_ = true;
  Stop();
  alive_.reset();  // a check not yet started is dropped
}

// The screen is done with: the caller's bytes no longer come here.
void Login::Stop() {
  if (screen_) link_.on_input = nullptr;
  screen_.reset();
}

}  // namespace server
