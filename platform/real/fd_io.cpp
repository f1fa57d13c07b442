// Non-blocking reads and complete writes on descriptors the door did not open itself; it never
// sets O_NONBLOCK on them, since the file description is shared with the BBS.
#include "platform/real/fd_io.h"

#include <errno.h>
#include <poll.h>
#include <unistd.h>

#include <cmath>

#include "platform/real/real_clock.h"
#include "platform/real/signals.h"

namespace platform::real {
namespace {

bool PeerGone(int error) {
  return error == EIO || error == EPIPE || error == ECONNRESET || error == ENOTCONN ||
         error == EBADF || error == ENXIO || error == ESHUTDOWN;
}

// Waits until `fd` takes bytes again; false when the time is up or a hang-up signal came.
bool WaitWritable(int fd, double until, bool stop_on_hangup, bool* gone) {
  for (;;) {
    if (stop_on_hangup && HangupSignalled()) return false;
    double left = until - MonotonicSeconds();
    if (left <= 0) return false;
    struct pollfd fds[2] = {{fd, POLLOUT, 0}, {SignalPipeFd(), POLLIN, 0}};
    nfds_t count = stop_on_hangup && fds[1].fd >= 0 ? 2 : 1;
    int ready = poll(fds, count, static_cast<int>(std::ceil(left * 1000)));
    if (ready < 0 && errno != EINTR) return false;
    if (ready <= 0) continue;
    if (fds[0].revents & (POLLERR | POLLHUP | POLLNVAL)) {
      *gone = true;
      return false;
    }
    if (fds[0].revents & POLLOUT) return true;
  }
}

}  // namespace

IoResult WriteAll(int fd, std::string_view bytes, double stall_seconds, bool stop_on_hangup) {
  double until = MonotonicSeconds() + stall_seconds;
  while (!bytes.empty()) {
    ssize_t written = write(fd, bytes.data(), bytes.size());
    if (written > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(written));
      until = MonotonicSeconds() + stall_seconds;
      continue;
    }
    if (written < 0 && PeerGone(errno)) return IoResult::kClosed;
    if (written < 0 && errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK) {
      return IoResult::kClosed;
    }
    if (stop_on_hangup && HangupSignalled()) return IoResult::kStalled;
    if (written < 0 && errno == EINTR) continue;
    bool gone = false;
    if (!WaitWritable(fd, until, stop_on_hangup, &gone)) {
      return gone ? IoResult::kClosed : IoResult::kStalled;
    }
  }
  return IoResult::kOk;
}

IoResult ReadSome(int fd, std::uint8_t* buffer, std::size_t capacity, std::size_t* got) {
  *got = 0;
  struct pollfd poll_fd = {fd, POLLIN, 0};
  int ready = poll(&poll_fd, 1, 0);
  if (ready < 0) return errno == EINTR ? IoResult::kNone : IoResult::kClosed;
  if (ready == 0) return IoResult::kNone;
  if ((poll_fd.revents & POLLIN) == 0) return IoResult::kClosed;  // POLLHUP, POLLERR, POLLNVAL
  ssize_t count = read(fd, buffer, capacity);
  if (count > 0) {
    *got = static_cast<std::size_t>(count);
    return IoResult::kOk;
  }
  // poll() said readable, so 0 bytes is the end of the stream, not "nothing yet".
  if (count == 0) return IoResult::kClosed;
  if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) return IoResult::kNone;
  return IoResult::kClosed;
}

bool PollHungUp(int fd) {
  // POLLRDHUP: a socket whose peer has closed, seen before a read finds its end.
  struct pollfd poll_fd = {fd, POLLRDHUP, 0};
  if (poll(&poll_fd, 1, 0) <= 0) return false;
  return (poll_fd.revents & (POLLERR | POLLHUP | POLLNVAL | POLLRDHUP)) != 0;
}

}  // namespace platform::real
