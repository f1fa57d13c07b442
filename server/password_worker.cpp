// The password thread.
#include "server/password_worker.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>
#include <stdexcept>

namespace server {

PasswordWorker::PasswordWorker(EventLoop& loop, const std::filesystem::path& database)
    : loop_(loop), store_(database) {
  wake_fd_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (wake_fd_ < 0) throw std::runtime_error("eventfd");
  loop_.Watch(wake_fd_, POLLIN, [this](short) { TakeResults(); });
  thread_ = std::thread([this] { Work(); });
}

PasswordWorker::~PasswordWorker() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
    jobs_.clear();
  }
  ready_.notify_one();
  thread_.join();
  loop_.Unwatch(wake_fd_);
  close(wake_fd_);
}

void PasswordWorker::Run(Job job, Done done) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    jobs_.push_back(Task{std::move(job), std::move(done), std::nullopt});
  }
  ready_.notify_one();
}

void PasswordWorker::Work() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    ready_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
    if (stopping_) return;
    Task task = std::move(jobs_.front());
    jobs_.pop_front();
    lock.unlock();
    task.result = task.job(store_);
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
