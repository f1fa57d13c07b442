// The login screen's session side: checks, failures, back-off.
#include "server/login.h"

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

Login::Login(SessionHost& host, CallerLink& link, std::optional<AskedWay> way, LoggedIn logged_in)
    : host_(host), link_(link), way_(way), logged_in_(std::move(logged_in)) {}

Login::~Login() { Stop(); }

void Login::Start() {
  if (link_ended_) return;
  const double wait = host_.backoff().WaitFor(link_.address(), host_.loop().Now());
  if (wait > 0) {
    link_.Send(LoginScreen::Notice("Too many failed logins from your address; try again in " +
                                   std::to_string(static_cast<int>(wait) + 1) + " seconds."));
    link_.Close(false);
    return;
  }
  screen_.emplace(
      host_.config().bbs_name,
      [this](std::string_view name) { return host_.accounts().NameTaken(name); }, way_.has_value(),
      [this] { return link_.CertainCharset(); });
  // The league's champion, when the board is in a league (its table as last taken).
  if (auto table = league::TableIn(host_.config().game_folder)) {
    screen_->SetNews(league::ChampionText(*table));
  }
  link_.on_input = [this](std::string_view bytes) { Input(bytes); };
  link_.Send(screen_->Start());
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
  if (host_.backoff().WaitFor(link_.address(), host_.loop().Now()) > 0) {
    Failed("Too many failed logins from your address; call again later.");
    return;
  }
  if (outcome.kind == LoginScreen::Outcome::Kind::kChangePassword) {
    host_.passwords().Run(
        [outcome](AccountStore& store) {
          return store.ChangePassword(outcome.name, outcome.password, outcome.new_password);
        },
        [this, alive = std::weak_ptr<int>(alive_),
         name = outcome.name](std::optional<Account> account) {
          if (!alive.expired()) PasswordChanged(name, std::move(account));
        });
    return;
  }
  const bool registering = outcome.kind == LoginScreen::Outcome::Kind::kRegister;
  // Written by the job on the worker, read by the answer on the loop after it.
  auto storage_failure = std::make_shared<std::string>();
  host_.passwords().Run(
      [registering, outcome, storage_failure, way = way_,
       certain =
           link_.CertainCharset().has_value()](AccountStore& store) -> std::optional<Account> {
        if (!registering) return store.Login(outcome.name, outcome.password);
        try {
          std::optional<Account> account =
              store.Register(outcome.name, outcome.password, outcome.charset);
          // An answer the client's terminal type gave is this client's, not the player's.
          if (account && way && !certain) {
            store.RememberCharset(account->id, *way, outcome.charset);
            (*way == AskedWay::kTelnet ? account->telnet_charset : account->ssh_charset) =
                outcome.charset;
          }
          return account;
        } catch (const StorageFailure& failure) {
          *storage_failure = failure.what();
          return std::nullopt;
        }
      },
      [this, alive = std::weak_ptr<int>(alive_), registering, name = outcome.name,
       choose = outcome.choose_charset, storage_failure](std::optional<Account> account) {
        if (alive.expired()) return;
        if (!storage_failure->empty()) {
          NotSaved(name, *storage_failure);
          return;
        }
        // Asked to answer the box question again: as if this way in had no answer yet.
        if (account && choose && way_) {
          (*way_ == AskedWay::kTelnet ? account->telnet_charset : account->ssh_charset) =
              std::nullopt;
        }
        AccountChecked(registering, name, std::move(account));
      });
}

// A new account the server could not keep: the player is told so, not that the name is taken.
void Login::NotSaved(const std::string& name, const std::string& failure) {
  LogEvent("new player " + text::Quoted(name) + " from " + link_.address() +
           " not saved: " + failure);
  if (link_ended_ || !screen_) return;
  link_.Send(LoginScreen::Notice("The server could not save your account; please try later."));
  Stop();
  link_.Close(false);
}

// The password worker's answer; the caller may have gone or run out of time meanwhile.
void Login::AccountChecked(bool registered, const std::string& name,
                           std::optional<Account> account) {
  if (link_ended_ || !screen_) return;
  const std::string& address = link_.address();
  if (registered) {
    if (!account) {
      link_.Send(screen_->Refuse("That name was just taken; choose another."));
      return;
    }
    LogEvent("new player " + text::Quoted(account->name) + " from " + address);
  } else {
    if (!account) {
      host_.backoff().Failed(address, host_.loop().Now());
      LogEvent("failed login as " + text::Quoted(name) + " from " + address);
      Failed("Wrong name or password.");
      return;
    }
    if (account->locked) {
      LogEvent("login " + text::Quoted(account->name) + " from " + address +
               " refused: the account is locked");
      link_.Send(LoginScreen::Notice("This account is locked. Ask the sysop why."));
      Stop();
      link_.Close(false);
      return;
    }
    LogEvent("login " + text::Quoted(account->name) + " from " + address);
  }
  host_.backoff().Succeeded(address);
  const CallPlayer player{account->name, account->id + 1};
  if (!way_) {
    Stop();
    logged_in_(player, Charset::kCp437);
    return;
  }
  // A terminal that names itself a BBS terminal shows the PC's characters for certain, whatever
  // the player's other clients on this way in do; nothing is remembered of it.
  if (const std::optional<Charset> certain = link_.CertainCharset()) {
    LogEvent("character set of " + text::Quoted(account->name) + " on " + WayName(*way_) + ": " +
             CharsetName(*certain) + " by the terminal type");
    Stop();
    logged_in_(player, *certain);
    return;
  }
  const std::optional<Charset> known = account->CharsetOn(*way_);
  if (!known) {
    asked_player_ = player;
    asked_account_ = account->id;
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

// A change of password is a login that starts no call: a wrong password counts as a failed
// login; after a change the player logs in with the new one.
void Login::PasswordChanged(const std::string& name, std::optional<Account> account) {
  if (link_ended_ || !screen_) return;
  const std::string& address = link_.address();
  if (!account) {
    host_.backoff().Failed(address, host_.loop().Now());
    LogEvent("failed password change as " + text::Quoted(name) + " from " + address);
    Failed("Wrong name or password (or the account is locked).");
    return;
  }
  host_.backoff().Succeeded(address);
  LogEvent("password changed " + text::Quoted(account->name) + " from " + address);
  link_.Send(screen_->Refuse("Your password is changed. Log in with the new one."));
}

void Login::Failed(std::string_view reason) {
  if (++failures_ >= kMostFailuresPerCall ||
      host_.backoff().WaitFor(link_.address(), host_.loop().Now()) > 0) {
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
}

// The screen is done with: the caller's bytes no longer come here.
void Login::Stop() {
  if (screen_) link_.on_input = nullptr;
  screen_.reset();
}

}  // namespace server
