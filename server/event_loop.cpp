// The poll loop.
#include "server/event_loop.h"

#include <unistd.h>

#include <cerrno>
#include <vector>

namespace server {

void EventLoop::Watch(int fd, short events, FdHandler handler) {
  watched_[fd] = Watched{events, ++next_generation_, std::move(handler)};
}

void EventLoop::SetEvents(int fd, short events) {
  if (auto found = watched_.find(fd); found != watched_.end()) found->second.events = events;
}

void EventLoop::Unwatch(int fd) { watched_.erase(fd); }

void EventLoop::Close(int& fd) {
  if (fd < 0) return;
  Unwatch(fd);
  close(fd);
  fd = -1;
}

EventLoop::TimerId EventLoop::After(double seconds, std::function<void()> callback) {
  const auto due = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                      std::chrono::duration<double>(seconds));
  const TimerId id = ++next_timer_;
  timers_.emplace(due, Timer{id, std::move(callback)});
  return id;
}

void EventLoop::Cancel(TimerId id) {
  for (auto it = timers_.begin(); it != timers_.end(); ++it) {
    if (it->second.id == id) {
      timers_.erase(it);
      return;
    }
  }
}

double EventLoop::Now() {
  return std::chrono::duration<double>(Clock::now().time_since_epoch()).count();
}

int EventLoop::PollTimeout() const {
  if (timers_.empty()) return -1;
  const auto wait = timers_.begin()->first - Clock::now();
  if (wait <= Clock::duration::zero()) return 0;
  // Rounded up, so a timer is never woken for a hair early.
  return static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(wait).count());
}

void EventLoop::RunDueTimers() {
  const auto now = Clock::now();
  while (!timers_.empty() && timers_.begin()->first <= now) {
    std::function<void()> callback = std::move(timers_.begin()->second.callback);
    timers_.erase(timers_.begin());
    callback();
  }
}

void EventLoop::Run() {
  running_ = true;
  std::vector<pollfd> fds;
  std::vector<std::uint64_t> generations;
  while (running_) {
    fds.clear();
    generations.clear();
    for (const auto& [fd, watched] : watched_) {
      fds.push_back(pollfd{fd, watched.events, 0});
      generations.push_back(watched.generation);
    }
    const int ready = poll(fds.data(), fds.size(), PollTimeout());
    if (ready < 0 && errno != EINTR) return;
    for (std::size_t i = 0; ready > 0 && i < fds.size() && running_; ++i) {
      if (fds[i].revents == 0) continue;
      // A handler before this one may have dropped this watch, or another for a new
      // descriptor of the same number.
      auto found = watched_.find(fds[i].fd);
      if (found == watched_.end() || found->second.generation != generations[i]) continue;
      FdHandler handler = found->second.handler;
      handler(fds[i].revents);
    }
    RunDueTimers();
  }
}

}  // namespace server
