// Every password check of every listener passes here on its way to the password threads,
// under one set of rules that no number of connections can get round:
//
// - One check at a time for an address: a second login from an address whose check is still
//   under way is told to try again in a moment, without a thread being used for it.
// - A bounded queue, as long as the connections at the login may be (max_logins): each of
//   them has at most one check under way, so a burst of callers as large as the server takes
//   is checked in turn, each waiting at its prompt, and none is turned away. A waiting check
//   holds only a name and a password (the 64 MiB of a hash are taken when a thread runs it);
//   past the bound (lowered on a reload while checks wait) the next caller is told the server
//   is busy.
// - The back-off (backoff.h), per address and per account name: a check counts as a failure
//   the moment it is handed to a thread (a success, when it comes, clears the address and the
//   name), so at most Backoff::kFreeFailures checks run before the first wait, however many
//   connections guess at once; the waits then double up to five minutes. Guesses at one
//   player's password spread over many addresses slow that name down.
// - A check whose caller has gone before a thread is free is dropped, not hashed.
// - A password outside the password rule is a failure at once, without a hash.
//
// A failed login is logged with the address and the listener ("failed login as "NAME" from
// ADDRESS (telnet)"), also when its caller has gone before the answer; a login refused
// unchecked (back-off, one at a time, busy) is logged the same way with the reason after it,
// so that a log-watching ban tool counts both. A registration takes a thread under the same
// one-at-a-time rule and bound but is no failure, and an address makes at most so many new
// accounts an hour; a change of password is checked as a login.
#pragma once

#include <algorithm>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "server/accounts.h"
#include "server/backoff.h"
#include "server/charset.h"
#include "server/clock.h"
#include "server/password_worker.h"

namespace server {

struct CheckRequest {
  bool registering = false;
  bool changing_password = false;  // a login that changes the password and starts no call
  std::string name;                // as the caller gave it, cleaned
  std::string password;
  std::string new_password;  // a change's
  // Run on the password thread after a registration made the account.
  std::function<void(AccountStore&, Account&)> registered;
  Charset charset = Charset::kCp437;  // a registration's
  std::string address;
  std::string protocol;  // the listener, for the log
};

struct CheckAnswer {
  enum class Kind {
    kIn,        // the account: logged in, registered, or its password changed
    kWrong,     // a wrong name or password (or, registering, a name taken meanwhile)
    kLocked,    // the right password of an account the sysop has locked
    kNotSaved,  // a new account the database could not keep (a full disk, a write error)
    kWait,      // the back-off: `wait` seconds before the next try
    kBusy,      // a check of the address under way, or the queue full: try again in a moment
  };
  Kind kind = Kind::kWrong;
  std::optional<Account> account;
  double wait = 0;
  std::string reason;  // what to tell the caller when not kIn
};

class LoginChecks {
 public:
  // `most_waiting`: the most checks that wait for a thread, at least one.
  LoginChecks(const Clock& clock, PasswordRunner& runner, std::size_t most_waiting)
      : clock_(clock), runner_(runner), most_waiting_(std::max<std::size_t>(1, most_waiting)) {}

  // Checks `request`; `done` gets the answer at once or later on the loop, unless `owner` has
  // expired by then (the check is then dropped if it has not started).
  void Submit(CheckRequest request, std::weak_ptr<void> owner,
              std::function<void(CheckAnswer)> done);
  // Seconds `address` must still wait before a try; 0 when it may try now.
  double WaitFor(const std::string& address) const;
  // A failure that needed no check (a name tried for a new account) counts as one; a new
  // account made takes back the names its caller tried on the way.
  void CountFailure(const std::string& address);
  void Forgive(const std::string& address, int count);
  // The most new accounts one address makes in an hour.
  void SetRegistrationsPerHour(int most) { registrations_per_hour_ = most; }
  void SetMostWaiting(std::size_t most) { most_waiting_ = std::max<std::size_t>(1, most); }

 private:
  struct Pending {
    CheckRequest request;
    std::weak_ptr<void> owner;
    std::function<void(CheckAnswer)> done;
    // What the database could not keep, written by the job, read by the answer after it.
    std::shared_ptr<std::string> storage_failure = std::make_shared<std::string>();
  };
  double WaitForLogin(const CheckRequest& request) const;
  bool RoomToRegister(const std::string& address);
  // A refusal without a check: logged, and answered unless the caller is gone.
  void Refuse(Pending& pending, CheckAnswer answer, const std::string& why);
  void Dispatch();
  void Finished(Pending& pending, std::optional<Account> account);

  const Clock& clock_;
  PasswordRunner& runner_;
  mutable Backoff addresses_;
  mutable Backoff names_;
  std::unordered_set<std::string> busy_addresses_;  // a check queued or running
  // By address: when its accounts of the last hour were made.
  std::unordered_map<std::string, std::deque<double>> registrations_;
  int registrations_per_hour_ = 5;
  std::size_t most_waiting_;
  std::deque<Pending> waiting_;
  int running_ = 0;
};

}  // namespace server
