// The rules around the password checks.
#include "server/login_checks.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "server/log.h"
#include "server/names.h"
#include "server/password_rule.h"
#include "text/quote.h"

namespace server {
namespace {

// Addresses whose new accounts of the hour are counted, before those of an hour ago are
// forgotten.
constexpr std::size_t kMostAddressesRemembered = 6400;

// Rounded up, so a wait of 0.2 seconds reads as 1 and a positive wait is not shown as 0.
std::string Seconds(double wait) { return std::to_string(static_cast<long>(std::ceil(wait))); }

std::string Who(const CheckRequest& request) {
  return text::Quoted(request.name) + " from " + request.address + " (" + request.protocol + ")";
}

}  // namespace

double LoginChecks::WaitFor(const std::string& address) const {
  return addresses_.WaitFor(address, clock_.Now());
}

void LoginChecks::CountFailure(const std::string& address) {
  addresses_.Failed(address, clock_.Now());
}

void LoginChecks::Forgive(const std::string& address, int count) {
  addresses_.Forgive(address, count);
}

// A sliding hour: times are appended as accounts are made, so the oldest stand in front. With
// accounts made at 0 and 1000, a look at 3600 drops the first and counts one. An entry that runs
// empty is erased, because Finished() calls back() on each entry when it sweeps the map.
bool LoginChecks::RoomToRegister(const std::string& address) {
  const auto found = registrations_.find(address);
  if (found == registrations_.end()) return true;
  std::deque<double>& made = found->second;
  while (!made.empty() && clock_.Now() - made.front() >= 3600) made.pop_front();
  if (made.empty()) {
    registrations_.erase(found);
    return true;
  }
  return static_cast<int>(made.size()) < registrations_per_hour_;
}

// The longer of the two waits: with 5 seconds left for the address and 20 for the name, the login
// waits 20, so a new address does not shorten the wait of a name.
double LoginChecks::WaitForLogin(const CheckRequest& request) const {
  const double now = clock_.Now();
  return std::max(addresses_.WaitFor(request.address, now),
                  names_.WaitFor(NameKey(request.name), now));
}

// The gates run from the request itself to the state of the queue, and each one that stops a
// request answers it at once. So `done` may run before Submit() returns as well as later from the
// loop, and the caller must be ready for both.
void LoginChecks::Submit(CheckRequest request, std::weak_ptr<void> owner,
                         std::function<void(CheckAnswer)> done) {
  Pending pending{std::move(request), std::move(owner), std::move(done)};
  const CheckRequest& asked = pending.request;
  if (!asked.registering) {
    // Tested ahead of the back-off, so such a try is counted even while the address or the name
    // must wait.
    if (!PasswordProblem(asked.password).empty()) {
      // No account has such a password: a failure, without a hash.
      addresses_.Failed(asked.address, clock_.Now());
      names_.Failed(NameKey(asked.name), clock_.Now());
      Finished(pending, std::nullopt);
      return;
    }
    if (const double wait = WaitForLogin(asked); wait > 0) {
      Refuse(pending,
             {CheckAnswer::Kind::kWait, std::nullopt, wait,
              "Too many failed logins; try again in " + Seconds(wait) + " seconds."},
             "back-off");
      return;
    }
  }
  // New accounts pass no back-off test here; the hourly count of their address limits them
  // instead.
  if (asked.registering && !RoomToRegister(asked.address)) {
    Refuse(pending,
           {CheckAnswer::Kind::kBusy, std::nullopt, 0,
            "Your address has made its new accounts for this hour; please call again later."},
           "new accounts of the hour made");
    return;
  }
  // An address stays in the set from queueing until its answer is in. Its next request therefore
  // meets the failures and new accounts of the one before, and two registrations cannot both take
  // the last place of the hour.
  if (busy_addresses_.count(asked.address) != 0) {
    Refuse(pending,
           {CheckAnswer::Kind::kBusy, std::nullopt, 0,
            "A login from your address is being checked; try again in a moment."},
           "one at a time");
    return;
  }
  // Bounds only the queue; checks already running on the threads are not part of this number.
  if (waiting_.size() >= most_waiting_) {
    Refuse(
        pending,
        {CheckAnswer::Kind::kBusy, std::nullopt, 0, "The server is busy; try again in a moment."},
        "server busy");
    return;
  }
  // Every way out of the queue must erase the address again, or it would be told "one at a time"
  // from then on. Dispatch() does so for a dropped, a refused and a finished check.
  busy_addresses_.insert(asked.address);
  // `asked` refers into `pending` and must not be used after this move.
  waiting_.push_back(std::move(pending));
  Dispatch();
}

// `why` goes to the log only; the caller reads the reason inside `answer`. No failure is counted
// for a refusal, since no password was checked.
void LoginChecks::Refuse(Pending& pending, CheckAnswer answer, const std::string& why) {
  const CheckRequest& asked = pending.request;
  LogEvent((asked.registering ? "registration of " : "failed login as ") + Who(asked) +
           ": not checked, " + why);
  if (!pending.owner.expired()) pending.done(std::move(answer));
}

// Hands waiting checks to free threads, looking again at the back-off of each (the checks
// before it may have failed meanwhile) and dropping those whose caller has gone.
void LoginChecks::Dispatch() {
  while (running_ < runner_.threads() && !waiting_.empty()) {
    // Shared because the completion callback keeps it until the job is done; `asked` points into
    // it and stays valid as long.
    auto pending = std::make_shared<Pending>(std::move(waiting_.front()));
    waiting_.pop_front();
    const CheckRequest& asked = pending->request;
    if (pending->owner.expired()) {
      busy_addresses_.erase(asked.address);
      continue;
    }
    if (!asked.registering) {
      // Each login started in this loop is counted before the next is looked at. Two addresses
      // trying one name thus do not both start on the same old count: the second sees the first as
      // a failure already.
      if (const double wait = WaitForLogin(asked); wait > 0) {
        // Freed before the answer goes out, so that a request submitted from inside `done` is not
        // refused as a second one.
        busy_addresses_.erase(asked.address);
        Refuse(*pending,
               {CheckAnswer::Kind::kWait, std::nullopt, wait,
                "Too many failed logins; try again in " + Seconds(wait) + " seconds."},
               "back-off");
        continue;
      }
      // A failure until the answer says otherwise.
      addresses_.Failed(asked.address, clock_.Now());
      names_.Failed(NameKey(asked.name), clock_.Now());
    }
    ++running_;
    // The first function is the job, given the store and its own copy of the request; the second
    // takes its result back on the loop, where the counters and the queue are changed.
    runner_.Run(
        [request = asked,
         failure = pending->storage_failure](AccountStore& store) -> std::optional<Account> {
          if (request.registering) {
            try {
              std::optional<Account> account =
                  store.Register(request.name, request.password, request.charset);
              // Runs inside the job and may amend the account about to be returned. Login uses it
              // to store the box question's answer, so the new player is not asked again.
              if (account && request.registered) request.registered(store, *account);
              return account;
            } catch (const StorageFailure& error) {
              *failure = error.what();  // read on the loop, after the job
              return std::nullopt;
            }
          }
          if (request.changing_password) {
            return store.ChangePassword(request.name, request.password, request.new_password);
          }
          return store.Login(request.name, request.password);
        },
        [this, pending](std::optional<Account> account) {
          // The order matters: the thread and the address are freed first, Finished() then settles
          // the counts, and only after that does Dispatch() judge the next waiting login by them.
          --running_;
          busy_addresses_.erase(pending->request.address);
          Finished(*pending, std::move(account));
          Dispatch();
        });
  }
}

// Logs the outcome, settles the counts and answers the caller. Submit() also comes here directly,
// with no account, for a password that fails the rule.
void LoginChecks::Finished(Pending& pending, std::optional<Account> account) {
  const CheckRequest& asked = pending.request;
  const std::string from = " from " + asked.address + " (" + asked.protocol + ")";
  CheckAnswer answer;
  if (asked.registering) {
    // Looked at before the account, because the job returns no account both for a storage failure
    // and for a name already taken.
    if (!pending.storage_failure->empty()) {
      // Not that the name is taken: the player is told the server could not keep it.
      LogEvent("new player " + text::Quoted(asked.name) + " from " + asked.address +
               " not saved: " + *pending.storage_failure + " (" + asked.protocol + ")");
      answer = {CheckAnswer::Kind::kNotSaved, std::nullopt, 0,
                "The server could not save your account; please try later."};
    } else if (account) {
      LogEvent("new player " + text::Quoted(account->name) + from);
      // The sweep runs only above the limit and drops addresses whose newest account is an hour
      // old or more; those with a younger one stay, even if the map remains above the limit.
      if (registrations_.size() > kMostAddressesRemembered) {
        std::erase_if(registrations_, [now = clock_.Now()](const auto& entry) {
          return now - entry.second.back() >= 3600;
        });
      }
      // Only an account really made uses up a place of the hour; a taken name or a failed save
      // costs none.
      registrations_[asked.address].push_back(clock_.Now());
      answer = {CheckAnswer::Kind::kIn, std::move(account), 0, ""};
    } else {
      answer = {CheckAnswer::Kind::kWrong, std::nullopt, 0,
                "That name was just taken; choose another."};
    }
  } else if (!account) {
    // Nothing is counted here: Submit() or Dispatch() has entered this failure for the address and
    // the name beforehand.
    LogEvent((asked.changing_password ? "failed password change as " : "failed login as ") +
             Who(asked));
    answer = {CheckAnswer::Kind::kWrong, std::nullopt, 0,
              asked.changing_password ? "Wrong name or password (or the account is locked)."
                                      : "Wrong name or password."};
  } else if (account->locked) {
    LogEvent("login " + text::Quoted(account->name) + from + " refused: the account is locked");
    // The password was right: no guess to hold against the address or the name.
    addresses_.Succeeded(asked.address);
    names_.Succeeded(NameKey(asked.name));
    answer = {CheckAnswer::Kind::kLocked, std::nullopt, 0,
              "This account is locked. Ask the sysop why."};
  } else {
    LogEvent((asked.changing_password ? "password changed " : "login ") +
             text::Quoted(account->name) + from);
    // Reports the success against the failure that Dispatch() entered in advance for both keys.
    addresses_.Succeeded(asked.address);
    names_.Succeeded(NameKey(asked.name));
    answer = {CheckAnswer::Kind::kIn, std::move(account), 0, ""};
  }
  // Tested last, so a caller who hangs up during the check still has its result logged and
  // counted; only the answer is dropped.
  if (!pending.owner.expired()) pending.done(std::move(answer));
}

}  // namespace server
