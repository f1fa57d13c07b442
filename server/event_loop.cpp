// The epoll loop and its timers.
#include "server/event_loop.h"

#include <sys/epoll.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <string>

#include "server/log.h"

namespace server {
namespace {

constexpr int kEventsAWake = 256;

// The event's tag: the descriptor and the watch's generation, so that an event of a watch
// dropped by an earlier handler of the same wake-up never reaches a newer watch of that number.
std::uint64_t Tag(int fd, std::uint32_t generation) {
  return (static_cast<std::uint64_t>(generation) << 32) | static_cast<std::uint32_t>(fd);
}

}  // namespace

EventLoop::EventLoop(Clock& clock) : clock_(clock) {
  epoll_fd_ = epoll_create1(EPOLL_CLOEXEC);
  if (epoll_fd_ < 0) throw std::runtime_error(std::string("epoll_create1: ") + strerror(errno));
}

EventLoop::~EventLoop() { close(epoll_fd_); }

void EventLoop::Watch(int fd, short events, FdHandler handler) {
  if (fd < 0) return;
  if (static_cast<std::size_t>(fd) >= watched_.size()) {
    watched_.resize(static_cast<std::size_t>(fd) + 1);
  }
  Watched& watched = watched_[static_cast<std::size_t>(fd)];
  const bool was_active = watched.active;
  Retire(watched);
  watched.active = true;
  watched.events = events;
  watched.generation = ++next_generation_;
  watched.handler = std::move(handler);
  epoll_event event{};
  event.events = static_cast<std::uint32_t>(static_cast<unsigned short>(events));
  event.data.u64 = Tag(fd, watched.generation);
  // A descriptor closed behind the loop's back has left the kernel's set already.
  if (!was_active || epoll_ctl(epoll_fd_, EPOLL_CTL_MOD, fd, &event) != 0) {
    if (epoll_ctl(epoll_fd_, EPOLL_CTL_ADD, fd, &event) != 0 && errno == EEXIST) {
      epoll_ctl(epoll_fd_, EPOLL_CTL_MOD, fd, &event);
    }
  }
}

void EventLoop::SetEvents(int fd, short events) {
  if (fd < 0 || static_cast<std::size_t>(fd) >= watched_.size()) return;
  Watched& watched = watched_[static_cast<std::size_t>(fd)];
  if (!watched.active || watched.events == events) return;
  watched.events = events;
  epoll_event event{};
  event.events = static_cast<std::uint32_t>(static_cast<unsigned short>(events));
  event.data.u64 = Tag(fd, watched.generation);
  epoll_ctl(epoll_fd_, EPOLL_CTL_MOD, fd, &event);
}

void EventLoop::Unwatch(int fd) {
  if (fd < 0 || static_cast<std::size_t>(fd) >= watched_.size()) return;
  Watched& watched = watched_[static_cast<std::size_t>(fd)];
  if (!watched.active) return;
  Retire(watched);
  watched.active = false;
  epoll_ctl(epoll_fd_, EPOLL_CTL_DEL, fd, nullptr);
}

void EventLoop::Close(int& fd) {
  if (fd < 0) return;
  Unwatch(fd);
  close(fd);
  fd = -1;
}

// The handler may be the one running now: it is kept until the wake-up is over.
void EventLoop::Retire(Watched& watched) {
  if (watched.handler) retired_.push_back(std::move(watched.handler));
  watched.handler = nullptr;
}

EventLoop::TimerId EventLoop::After(double seconds, std::function<void()> callback) {
  const double due = clock_.Now() + seconds;
  const TimerId id = ++next_timer_;
  timers_.emplace(std::make_pair(due, id), std::move(callback));
  timer_due_.emplace(id, due);
  return id;
}

void EventLoop::Cancel(TimerId id) {
  const auto found = timer_due_.find(id);
  if (found == timer_due_.end()) return;
  timers_.erase(std::make_pair(found->second, id));
  timer_due_.erase(found);
}

std::optional<double> EventLoop::NextTimer() const {
  if (timers_.empty()) return std::nullopt;
  return timers_.begin()->first.first;
}

int EventLoop::WaitMilliseconds(double most_seconds) const {
  double wait = most_seconds < 0 ? std::numeric_limits<double>::infinity() : most_seconds;
  if (const auto next = NextTimer()) wait = std::min(wait, *next - clock_.Now());
  if (wait <= 0) return 0;
  if (wait > std::numeric_limits<int>::max() / 1000.0) return -1;
  // Rounded up, so a timer is never woken for a hair early.
  return static_cast<int>(std::ceil(wait * 1000));
}

// The timers due now, in order; one set while they run waits for the next wake-up, so a
// timer that sets itself again at 0 s cannot hold the loop.
void EventLoop::RunDueTimers() {
  const double now = clock_.Now();
  const TimerId newest = next_timer_;
  while (!timers_.empty()) {
    const auto first = timers_.begin();
    if (first->first.first > now || first->first.second > newest) break;
    std::function<void()> callback = std::move(first->second);
    timer_due_.erase(first->first.second);
    timers_.erase(first);
    callback();
  }
}

bool EventLoop::RunOnce(double most_seconds) {
  epoll_event events[kEventsAWake];
  const int ready = epoll_wait(epoll_fd_, events, kEventsAWake, WaitMilliseconds(most_seconds));
  if (ready < 0 && errno != EINTR) {
    LogEvent(std::string("the event loop cannot wait: epoll_wait: ") + strerror(errno));
    return false;
  }
  for (int i = 0; i < ready; ++i) {
    const int fd = static_cast<int>(events[i].data.u64 & 0xFFFFFFFFu);
    const auto generation = static_cast<std::uint32_t>(events[i].data.u64 >> 32);
    if (static_cast<std::size_t>(fd) >= watched_.size()) continue;
    Watched& watched = watched_[static_cast<std::size_t>(fd)];
    // A handler before this one may have dropped this watch, or made another of that number.
    if (!watched.active || watched.generation != generation || !watched.handler) continue;
    const FdHandler& handler = watched.handler;
    handler(static_cast<short>(events[i].events));
  }
  RunDueTimers();
  retired_.clear();
  return true;
}

void EventLoop::Run() {
  running_ = true;
  while (running_) {
    if (!RunOnce(-1)) running_ = false;
  }
}

}  // namespace server
