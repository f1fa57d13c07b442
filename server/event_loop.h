// The server's one event loop: every listener, caller connection, door terminal and the
// signals are descriptors in one epoll set, on one thread, with one-shot timers beside them.
// A wake-up costs what is ready, not what is watched: the kernel keeps the set between waits
// and is told only when a watch's interest changes, so thousands of idle callers cost nothing
// and one typed key costs the same beside ten callers as beside ten thousand. Readiness is
// level-triggered: a handler may take part of what is there (libssh and the links read one
// buffer at a time) and is called again for the rest.
//
// Timers are kept by due time and by id, so the next one is found and any one cancelled
// without a scan. Time comes from the Clock passed in; a test passes one it moves by hand and
// drives the loop with RunOnce(). Handlers may add and remove watches and timers freely,
// their own included.
#pragma once

#include <poll.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "server/clock.h"

namespace server {

class EventLoop {
 public:
  // The events are poll()'s names (POLLIN, POLLOUT; POLLHUP and POLLERR come unasked), which
  // are epoll's numbers too.
  using FdHandler = std::function<void(short revents)>;
  using TimerId = std::uint64_t;

  explicit EventLoop(Clock& clock);
  ~EventLoop();
  EventLoop(const EventLoop&) = delete;
  EventLoop& operator=(const EventLoop&) = delete;

  // Watches `fd` for `events`; replaces an earlier watch of it (its handler and events).
  void Watch(int fd, short events, FdHandler handler);
  // Changes what a watched `fd` waits for; the kernel is told only when it differs.
  void SetEvents(int fd, short events);
  void Unwatch(int fd);
  // Stops watching `fd`, closes it and sets it to -1; nothing when it is already -1.
  void Close(int& fd);
  // `callback` once, `seconds` from now (0: after what the current wake-up handles).
  TimerId After(double seconds, std::function<void()> callback);
  // Nothing when the timer has run or was cancelled already.
  void Cancel(TimerId id);

  // Runs until Stop(); a failing wait is logged and ends it too.
  void Run();
  void Stop() { running_ = false; }
  // One wake-up: waits for a ready descriptor or the next timer, `most_seconds` at most
  // (negative: no bound), then handles what is ready and the timers that are due. False when
  // the wait failed.
  bool RunOnce(double most_seconds);
  // When the next timer is due, on the loop's clock.
  std::optional<double> NextTimer() const;
  double Now() const { return clock_.Now(); }

 private:
  struct Watched {
    bool active = false;
    short events = 0;
    std::uint32_t generation = 0;
    FdHandler handler;
  };
  void Retire(Watched& watched);
  void RunDueTimers();
  int WaitMilliseconds(double most_seconds) const;

  Clock& clock_;
  int epoll_fd_ = -1;
  // By descriptor number; a deque, so that a handler running while another watch is added
  // stays where it is.
  std::deque<Watched> watched_;
  std::uint32_t next_generation_ = 0;
  // Handlers dropped while they may still be running; freed after the wake-up.
  std::vector<FdHandler> retired_;
  std::map<std::pair<double, TimerId>, std::function<void()>> timers_;
  std::unordered_map<TimerId, double> timer_due_;
  TimerId next_timer_ = 0;
  bool running_ = false;
};

}  // namespace server
