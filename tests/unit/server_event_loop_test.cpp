// The server's event loop in virtual time: timers in order of their due time and cancelled
// from anywhere, readiness that follows the interest set (and only the current watch of a
// descriptor number), level-triggered readiness for a handler that takes part of what is
// there, and a wait that fails logged rather than silent.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "server/event_loop.h"
#include "support/virtual_time.h"

namespace {

using support::RunFor;
using support::VirtualClock;

struct Pipe {
  int read_end = -1;
  int write_end = -1;
  Pipe() {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC | O_NONBLOCK) == 0) {
      read_end = ends[0];
      write_end = ends[1];
    }
  }
  ~Pipe() {
    if (read_end >= 0) close(read_end);
    if (write_end >= 0) close(write_end);
  }
  void Put(const std::string& bytes) const {
    ASSERT_EQ(write(write_end, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  std::string Take(std::size_t most) const {
    char buffer[64];
    const ssize_t got = read(read_end, buffer, std::min(most, sizeof buffer));
    return got > 0 ? std::string(buffer, static_cast<std::size_t>(got)) : "";
  }
};

TEST(ServerEventLoop, TimersRunInDueOrderAndAnyOneIsCancelled) {
  VirtualClock clock;
  server::EventLoop loop(clock);
  std::vector<std::string> ran;
  auto note = [&](std::string what) { return [&ran, what] { ran.push_back(what); }; };
  const auto late = loop.After(30, note("30 s"));
  loop.After(10, note("10 s, first set"));
  const auto cancelled = loop.After(20, note("20 s, cancelled"));
  loop.After(10, note("10 s, second set"));
  loop.After(5, [&] {
    ran.push_back("5 s cancels 20 s");
    loop.Cancel(cancelled);
  });
  loop.After(0, note("0 s"));
  EXPECT_EQ(loop.NextTimer(), clock.Now());
  loop.Cancel(late);
  loop.Cancel(late);  // twice: nothing
  RunFor(loop, clock, 9.99);
  EXPECT_EQ(ran, (std::vector<std::string>{"0 s", "5 s cancels 20 s"}));
  RunFor(loop, clock, 60);
  EXPECT_EQ(ran, (std::vector<std::string>{"0 s", "5 s cancels 20 s", "10 s, first set",
                                           "10 s, second set"}));
  EXPECT_FALSE(loop.NextTimer().has_value());
}

// A timer that sets itself again at 0 s runs once a wake-up, not for ever within one.
TEST(ServerEventLoop, ATimerSetAtZeroFromATimerWaitsForTheNextWakeUp) {
  VirtualClock clock;
  server::EventLoop loop(clock);
  int runs = 0;
  std::function<void()> again = [&] {
    ++runs;
    loop.After(0, again);
  };
  loop.After(0, again);
  loop.RunOnce(0);
  EXPECT_EQ(runs, 1);
  loop.RunOnce(0);
  EXPECT_EQ(runs, 2);
}

TEST(ServerEventLoop, ReadinessFollowsTheInterestAndIsLevelTriggered) {
  VirtualClock clock;
  server::EventLoop loop(clock);
  Pipe pipe;
  std::string taken;
  loop.Watch(pipe.read_end, POLLIN, [&](short revents) {
    if (revents & POLLIN) taken += pipe.Take(1);  // one byte a call
  });
  pipe.Put("abc");
  loop.RunOnce(0);
  EXPECT_EQ(taken, "a");
  loop.RunOnce(0);  // the rest is still there: called again
  EXPECT_EQ(taken, "ab");
  loop.SetEvents(pipe.read_end, 0);
  loop.RunOnce(0);
  EXPECT_EQ(taken, "ab");
  loop.SetEvents(pipe.read_end, POLLIN);
  loop.RunOnce(0);
  EXPECT_EQ(taken, "abc");
  loop.Unwatch(pipe.read_end);
  pipe.Put("d");
  loop.RunOnce(0);
  EXPECT_EQ(taken, "abc");
}

// Two descriptors ready in one wake-up: the first one's handler drops the second's watch and
// gives its number to a new descriptor; the old event reaches neither. A handler that drops
// its own watch (and with it itself) returns safely.
TEST(ServerEventLoop, AnEventOfADroppedWatchReachesNoNewerWatchOfItsNumber) {
  VirtualClock clock;
  server::EventLoop loop(clock);
  Pipe first;
  Pipe second;
  Pipe fresh;
  std::vector<std::string> calls;
  const int number = second.read_end;
  loop.Watch(first.read_end, POLLIN, [&](short) {
    calls.push_back("first");
    const std::string captured = "kept alive " + std::to_string(calls.size());
    loop.Unwatch(first.read_end);  // its own handler, while it runs
    loop.Unwatch(number);
    dup2(fresh.read_end, number);  // the number now names a quiet pipe
    loop.Watch(number, POLLIN, [&](short) { calls.push_back("new watch"); });
    calls.push_back(captured);
  });
  loop.Watch(number, POLLIN, [&](short) { calls.push_back("old watch"); });
  first.Put("x");
  second.Put("y");  // ready too, until dup2 replaces it
  loop.RunOnce(0);
  EXPECT_EQ(calls, (std::vector<std::string>{"first", "kept alive 1"}));
  fresh.Put("z");
  loop.RunOnce(0);
  EXPECT_EQ(calls, (std::vector<std::string>{"first", "kept alive 1", "new watch"}));
}

TEST(ServerEventLoop, AWaitThatFailsIsLoggedAndEndsTheRun) {
  VirtualClock clock;
  testing::internal::CaptureStderr();
  // The loop's own epoll descriptor takes the lowest free number: found out, then closed
  // behind its back.
  const int number = dup(0);
  close(number);
  server::EventLoop loop(clock);
  close(number);
  loop.After(3600, [] {});
  loop.Run();
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("the event loop cannot wait: epoll_wait: "), std::string::npos) << log;
}

}  // namespace
