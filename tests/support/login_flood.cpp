// The flood's thread.
#include "support/login_flood.h"

#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <deque>
#include <utility>

#include "support/server_process.h"

namespace support {

LoginFlood::LoginFlood(int port, std::string from, int per_second)
    : thread_([this, port, from = std::move(from), per_second] { Run(port, from, per_second); }) {}

LoginFlood::~LoginFlood() {
  stop_ = true;
  thread_.join();
}

void LoginFlood::Run(int port, std::string from, int per_second) {
  using Clock = std::chrono::steady_clock;
  const auto start = Clock::now();
  const auto gap = std::chrono::duration<double>(1.0 / per_second);
  const std::string guess = "Flood Guess\rwrong-password\r";
  // Each connection is closed a moment after its guess, without a look at the answer: long
  // enough for a busy server to have read the guess before the close, as a real flood's
  // connections would be across a network.
  std::deque<std::pair<Clock::time_point, int>> open;
  const auto close_older_than = [&](Clock::time_point when) {
    while (!open.empty() && open.front().first <= when) {
      close(open.front().second);
      open.pop_front();
    }
  };
  for (int n = 0; !stop_; ++n) {
    std::this_thread::sleep_until(start + n * gap);
    close_older_than(Clock::now() - std::chrono::milliseconds(200));
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) continue;
    const timeval bound{0, 200 * 1000};
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &bound, sizeof bound);
    if (ConnectLoopback(fd, from, port)) send(fd, guess.data(), guess.size(), MSG_NOSIGNAL);
    open.emplace_back(Clock::now(), fd);
    ++sent_;
  }
  close_older_than(Clock::time_point::max());
}

}  // namespace support
