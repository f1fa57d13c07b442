// The password threads.
#include "server/password_worker.h"

#include <sched.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <stdexcept>

namespace server {

PasswordWorker::PasswordWorker(EventLoop& loop, const std::filesystem::path& database, int threads)
    : loop_(loop) {
  wake_fd_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (wake_fd_ < 0) throw std::runtime_error("eventfd");
  loop_.Watch(wake_fd_, POLLIN, [this](short) { TakeResults(); });
  for (int i = 0; i < std::max(1, threads); ++i) {
    stores_.push_back(std::make_unique<AccountStore>(database));
  }
  for (auto& store : stores_) {
    threads_.emplace_back([this, &store = *store] { Work(store); });
  }
}

PasswordWorker::~PasswordWorker() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
    jobs_.clear();
  }
  ready_.notify_all();
  for (std::thread& thread : threads_) thread.join();
  loop_.Unwatch(wake_fd_);
  close(wake_fd_);
}

// The cores the server may run on (a host that pins it to a few counts those), not the
// machine's.
int PasswordWorker::DefaultThreads() {
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  const int cores = sched_getaffinity(0, sizeof allowed, &allowed) == 0
                        ? CPU_COUNT(&allowed)
                        : static_cast<int>(std::thread::hardware_concurrency());
  return std::clamp(cores, 1, 4);
}

void PasswordWorker::Run(Job job, Done done) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    jobs_.push_back(Task{std::move(job), std::move(done), std::nullopt});
  }
  ready_.notify_one();
}

void PasswordWorker::Work(AccountStore& store) {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    ready_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
    if (stopping_) return;
    Task task = std::move(jobs_.front());
    jobs_.pop_front();
    lock.unlock();
    task.result = task.job(store);
    lock.lock();
    results_.push_back(std::move(task));
    const std::uint64_t one = 1;
    if (write(wake_fd_, &one, sizeof one) < 0) {
      // The counter is full only with a million answers unread; the next one wakes the loop.
    }
  }
}

void PasswordWorker::TakeResults() {
  std::uint64_t count = 0;
  if (read(wake_fd_, &count, sizeof count) < 0) {
    // Nothing to clear: another read took it.
  }
  std::deque<Task> done;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    done.swap(results_);
  }
  for (Task& task : done) task.done(std::move(task.result));
}

}  // namespace server
