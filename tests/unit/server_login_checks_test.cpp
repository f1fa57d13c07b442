// The rules around the password checks, in virtual time and without a thread: a runner that
// holds each job until the test answers it, so the test sees which checks were handed over
// and in what order. However many guesses come at once, from one address or for one name
// from many, at most three are checked before the first wait; one address has one check at a
// time; the queue is bounded (a burst up to its bound is checked in turn, none turned away);
// a gone caller's check is never run; a success clears the name.
#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "server/login_checks.h"
#include "support/virtual_time.h"

namespace {

using Kind = server::CheckAnswer::Kind;

constexpr std::size_t kMostWaiting = 16;

class HeldRunner : public server::PasswordRunner {
 public:
  explicit HeldRunner(int threads) : threads_(threads) {}
  void Run(Job, Done done) override { running.push_back(std::move(done)); }
  int threads() const override { return threads_; }
  // Answers the oldest running check.
  void Answer(std::optional<server::Account> account) {
    Done done = std::move(running.front());
    running.pop_front();
    ++answered;
    done(std::move(account));
  }
  std::deque<Done> running;
  int answered = 0;

 private:
  int threads_;
};

struct Guesses {
  std::vector<std::optional<server::CheckAnswer>> answers;
  std::shared_ptr<int> owner = std::make_shared<int>(0);
};

server::CheckRequest Guess(const std::string& name, const std::string& address) {
  server::CheckRequest request;
  request.name = name;
  request.password = "guess-123";
  request.address = address;
  request.protocol = "telnet";
  return request;
}

void Submit(server::LoginChecks& checks, Guesses& guesses, server::CheckRequest request) {
  const std::size_t slot = guesses.answers.size();
  guesses.answers.emplace_back();
  checks.Submit(std::move(request), guesses.owner,
                [&guesses, slot](server::CheckAnswer answer) { guesses.answers[slot] = answer; });
}

int CountKind(const Guesses& guesses, Kind kind) {
  int count = 0;
  for (const auto& answer : guesses.answers) count += answer && answer->kind == kind ? 1 : 0;
  return count;
}

// Forty guesses at once, again and again as each answer comes: from one address, or for one
// name from forty addresses. The checks handed over before the first wait are at most three.
TEST(ServerLoginChecks, ConcurrentGuessesGetThreeChecksBeforeTheFirstWait) {
  struct Crowd {
    const char* label;
    bool one_address;
  };
  for (const Crowd crowd :
       {Crowd{"one address", true}, Crowd{"one name, forty addresses", false}}) {
    SCOPED_TRACE(crowd.label);
    support::VirtualClock clock;
    HeldRunner runner(4);
    server::LoginChecks checks(clock, runner, kMostWaiting);
    Guesses guesses;
    bool waited = false;
    for (int round = 0; round < 5 && !waited; ++round) {
      for (int i = 0; i < 40; ++i) {
        const std::string address =
            crowd.one_address ? "198.51.100.9" : "198.51.100." + std::to_string(10 + i);
        Submit(checks, guesses,
               Guess(crowd.one_address ? "Guess " + std::to_string(i) : "Jane Doe", address));
      }
      waited = CountKind(guesses, Kind::kWait) > 0;
      while (!runner.running.empty()) runner.Answer(std::nullopt);
    }
    EXPECT_TRUE(waited);
    EXPECT_LE(runner.answered, server::Backoff::kFreeFailures);
    EXPECT_GE(runner.answered, 1);
    EXPECT_EQ(CountKind(guesses, Kind::kWrong), runner.answered);
  }
}

// The guesses at one name slow that name down from every address, the wait doubling; the
// player's own right password, once the wait is over, clears it.
TEST(ServerLoginChecks, ANamesWaitDoublesAndASuccessClearsIt) {
  support::VirtualClock clock;
  HeldRunner runner(4);
  server::LoginChecks checks(clock, runner, kMostWaiting);
  Guesses guesses;
  for (int i = 0; i < 3; ++i) {
    Submit(checks, guesses, Guess("Jane Doe", "203.0.113." + std::to_string(i)));
    runner.Answer(std::nullopt);
  }
  Submit(checks, guesses, Guess("jane doe", "192.0.2.1"));  // a fresh address, the same name
  ASSERT_TRUE(guesses.answers.back());
  EXPECT_EQ(guesses.answers.back()->kind, Kind::kWait);
  EXPECT_DOUBLE_EQ(guesses.answers.back()->wait, server::Backoff::kFirstWait);
  EXPECT_TRUE(runner.running.empty());
  clock.Set(clock.Now() + server::Backoff::kFirstWait);
  Submit(checks, guesses, Guess("Jane Doe", "203.0.113.50"));
  runner.Answer(std::nullopt);
  Submit(checks, guesses, Guess("Jane Doe", "192.0.2.1"));
  EXPECT_DOUBLE_EQ(guesses.answers.back()->wait, 2 * server::Backoff::kFirstWait);
  clock.Set(clock.Now() + 2 * server::Backoff::kFirstWait);
  Submit(checks, guesses, Guess("Jane Doe", "192.0.2.1"));
  server::Account jane;
  jane.id = 1;
  jane.name = "Jane Doe";
  runner.Answer(jane);
  EXPECT_EQ(guesses.answers.back()->kind, Kind::kIn);
  Submit(checks, guesses, Guess("Jane Doe", "203.0.113.51"));
  EXPECT_EQ(runner.running.size(), 1u);  // checked at once again
}

// A burst of players, each from an address of its own with the right password: as many as
// the bound wait at their prompts beside those the threads run, and every one is let in in
// turn, no more than the threads at once; only the one past the bound is told the server is
// busy. A bound lowered meanwhile (a reload) turns newcomers away but keeps those waiting.
TEST(ServerLoginChecks, ABurstAsLargeAsTheBoundIsCheckedInTurn) {
  support::VirtualClock clock;
  HeldRunner runner(4);
  constexpr std::size_t kBurst = 100;
  server::LoginChecks checks(clock, runner, kBurst);
  Guesses burst;
  auto arrive = [&](std::size_t i) {
    Submit(checks, burst, Guess("Player " + std::to_string(i), "10.0.0." + std::to_string(i)));
  };
  for (std::size_t i = 0; i < kBurst + 4; ++i) arrive(i);
  EXPECT_EQ(runner.running.size(), 4u);
  EXPECT_EQ(CountKind(burst, Kind::kBusy), 0);
  arrive(kBurst + 4);
  EXPECT_EQ(CountKind(burst, Kind::kBusy), 1);

  checks.SetMostWaiting(10);
  arrive(kBurst + 5);
  EXPECT_EQ(CountKind(burst, Kind::kBusy), 2);
  server::Account account;
  while (!runner.running.empty()) {
    EXPECT_LE(runner.running.size(), 4u);
    account.name = "Player " + std::to_string(account.id++);
    runner.Answer(account);
  }
  EXPECT_EQ(runner.answered, static_cast<int>(kBurst + 4));
  EXPECT_EQ(CountKind(burst, Kind::kIn), static_cast<int>(kBurst + 4));
}

// One thread: what waits for it is bounded, one address has one check at a time, and the
// check of a caller who hung up while it waited is dropped unrun; a password no account can
// have fails at once, without a thread, and counts.
TEST(ServerLoginChecks, OneAtATimeABoundedQueueAndGoneCallersDropped) {
  support::VirtualClock clock;
  HeldRunner runner(1);
  server::LoginChecks checks(clock, runner, kMostWaiting);
  Guesses first;
  Submit(checks, first, Guess("Jane Doe", "192.0.2.1"));
  Submit(checks, first, Guess("Jane Doe", "192.0.2.1"));
  ASSERT_TRUE(first.answers[1]);
  EXPECT_EQ(first.answers[1]->kind, Kind::kBusy);
  EXPECT_NE(first.answers[1]->reason.find("being checked"), std::string::npos);

  Guesses gone;
  Submit(checks, gone, Guess("Sal", "192.0.2.2"));
  Guesses crowd;
  for (std::size_t i = 0; i < kMostWaiting; ++i) {
    Submit(checks, crowd, Guess("Sal", "198.51.100." + std::to_string(i)));
  }
  ASSERT_TRUE(crowd.answers.back());  // the one past the bound
  EXPECT_EQ(crowd.answers.back()->kind, Kind::kBusy);
  EXPECT_NE(crowd.answers.back()->reason.find("server is busy"), std::string::npos);
  EXPECT_EQ(CountKind(crowd, Kind::kBusy), 1);

  gone.owner.reset();           // hangs up while waiting
  runner.Answer(std::nullopt);  // the first check: the next one runs
  EXPECT_EQ(runner.running.size(), 1u);
  runner.Answer(std::nullopt);
  EXPECT_TRUE(gone.answers[0] == std::nullopt);
  EXPECT_EQ(CountKind(crowd, Kind::kWrong), 1);  // the crowd's first, not the gone caller's

  Guesses outside;
  for (const std::string& password :
       {std::string("p\xC3\xA4sswort"), std::string(65, 'x'), std::string("short")}) {
    server::CheckRequest request = Guess("Nora", "192.0.2.3");
    request.password = password;
    Submit(checks, outside, request);
  }
  EXPECT_EQ(CountKind(outside, Kind::kWrong), 3);
  EXPECT_EQ(runner.running.size(), 1u);  // none of them took the thread
  EXPECT_GT(checks.WaitFor("192.0.2.3"), 0);
}

// An address makes its new accounts of the hour and no more until the hour has passed since
// the first; another address is not held back by it.
TEST(ServerLoginChecks, NewAccountsAnHourPerAddress) {
  support::VirtualClock clock;
  HeldRunner runner(1);
  server::LoginChecks checks(clock, runner, kMostWaiting);
  checks.SetRegistrationsPerHour(2);
  Guesses made;
  const auto registration = [](const std::string& address) {
    server::CheckRequest request = Guess("Newcomer", address);
    request.registering = true;
    return request;
  };
  server::Account account;
  for (int i = 0; i < 2; ++i) {
    Submit(checks, made, registration("192.0.2.5"));
    runner.Answer(account);
    clock.Set(clock.Now() + 60);
  }
  Submit(checks, made, registration("192.0.2.5"));
  EXPECT_EQ(made.answers.back()->kind, Kind::kBusy);
  EXPECT_NE(made.answers.back()->reason.find("new accounts for this hour"), std::string::npos);
  EXPECT_TRUE(runner.running.empty());
  Submit(checks, made, registration("192.0.2.6"));
  EXPECT_EQ(runner.running.size(), 1u);
  runner.Answer(account);
  clock.Set(clock.Now() + 3600 - 120);  // an hour after the first
  Submit(checks, made, registration("192.0.2.5"));
  EXPECT_EQ(runner.running.size(), 1u);
}

}  // namespace
