// The threads besides the event loop: they check and make password hashes. Argon2id is slow
// on purpose (about 0.1 s and 64 MiB a hash), and on the loop every call would stand still
// while a login (telnet, SSH or web) is checked; here the calls go on, and a few logins are
// checked at once, one on each thread. Each thread has its own connection to the account
// database (SQLite in WAL mode lets all of them read and write), and the answers come back to
// the loop through an eventfd. What may wait for a thread, and how many, is the login checks'
// rule (login_checks.h): they hand over no more jobs than there are threads.
#pragma once

#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "server/accounts.h"
#include "server/event_loop.h"

namespace server {

// Hashes run somewhere off the loop; answers come back on it.
class PasswordRunner {
 public:
  using Job = std::function<std::optional<Account>(AccountStore&)>;
  using Done = std::function<void(std::optional<Account>)>;
  virtual ~PasswordRunner() = default;
  // Runs `job` off the loop; `done` on the loop afterwards.
  virtual void Run(Job job, Done done) = 0;
  // How many jobs run at once.
  virtual int threads() const = 0;
};

class PasswordWorker : public PasswordRunner {
 public:
  // `threads`: at least one.
  PasswordWorker(EventLoop& loop, const std::filesystem::path& database, int threads = 1);
  // Jobs not yet run are dropped; those running are finished first.
  ~PasswordWorker() override;
  PasswordWorker(const PasswordWorker&) = delete;
  PasswordWorker& operator=(const PasswordWorker&) = delete;

  void Run(Job job, Done done) override;
  int threads() const override { return static_cast<int>(threads_.size()); }

  // The default number of threads: the cores the server may run on, at most four (each check
  // holds 64 MiB while it runs).
  static int DefaultThreads();

 private:
  struct Task {
    Job job;
    Done done;
    std::optional<Account> result;
  };
  void Work(AccountStore& store);
  void TakeResults();

  EventLoop& loop_;
  std::vector<std::unique_ptr<AccountStore>> stores_;
  int wake_fd_ = -1;
  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<Task> jobs_;
  std::deque<Task> results_;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace server
