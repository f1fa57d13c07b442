// The one thread besides the event loop: it checks and makes password hashes. Argon2id is
// slow on purpose (about 0.1 s and 64 MiB a hash), and on the loop every call would stand
// still while a login (telnet or SSH) is checked; here the calls go on, and logins wait their
// turn in order. The worker has its own connection to the account database (SQLite in WAL mode
// lets both read and write), and its answers come back to the loop through an eventfd.
#pragma once

#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "server/accounts.h"
#include "server/event_loop.h"

namespace server {

class PasswordWorker {
 public:
  using Job = std::function<std::optional<Account>(AccountStore&)>;
  using Done = std::function<void(std::optional<Account>)>;

  PasswordWorker(EventLoop& loop, const std::filesystem::path& database);
  // Jobs not yet run are dropped; the one running is finished first.
  ~PasswordWorker();
  PasswordWorker(const PasswordWorker&) = delete;
  PasswordWorker& operator=(const PasswordWorker&) = delete;

  // Runs `job` on the worker; `done` on the loop afterwards.
  void Run(Job job, Done done);

 private:
  struct Task {
    Job job;
    Done done;
    std::optional<Account> result;
  };
  void Work();
  void TakeResults();

  EventLoop& loop_;
  AccountStore store_;
  int wake_fd_ = -1;
  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<Task> jobs_;
  std::deque<Task> results_;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace server
