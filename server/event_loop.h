// The server's one event loop: every listener, caller connection, door terminal and the
// signals are descriptors in one poll(), on one thread, with one-shot timers beside them. A
// few hundred connections cost one poll() each time something happens and nothing while all
// are idle. Handlers may add and remove watches and timers freely, their own included.
#pragma once

#include <poll.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <unordered_map>

namespace server {

class EventLoop {
 public:
  using Clock = std::chrono::steady_clock;
  using FdHandler = std::function<void(short revents)>;
  using TimerId = std::uint64_t;

  // Watches `fd` for `events` (POLLIN, POLLOUT); replaces an earlier watch of it.
  void Watch(int fd, short events, FdHandler handler);
  void SetEvents(int fd, short events);
  void Unwatch(int fd);
  // Stops watching `fd`, closes it and sets it to -1; nothing when it is already -1.
  void Close(int& fd);
  TimerId After(double seconds, std::function<void()> callback);
  void Cancel(TimerId id);

  // Runs until Stop().
  void Run();
  void Stop() { running_ = false; }
  // Seconds on the steady clock, for rules that take the time passed in.
  static double Now();

 private:
  struct Watched {
    short events = 0;
    std::uint64_t generation = 0;
    FdHandler handler;
  };
  struct Timer {
    TimerId id;
    std::function<void()> callback;
  };
  void RunDueTimers();
  int PollTimeout() const;

  std::unordered_map<int, Watched> watched_;
  std::multimap<Clock::time_point, Timer> timers_;
  std::uint64_t next_generation_ = 0;
  TimerId next_timer_ = 0;
  bool running_ = false;
};

}  // namespace server
