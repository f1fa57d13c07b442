// Non-blocking reads and complete writes on descriptors the door did not open itself.
#include "platform/real/fd_io.h"

#include <errno.h>
#include <fcntl.h>
#include <linux/sockios.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/real/real_clock.h"
#include "platform/real/signals.h"

namespace platform::real {
namespace {

constexpr short kGone = POLLERR | POLLHUP | POLLNVAL | POLLRDHUP;

bool PeerGone(int error) {
  return error == EIO || error == EPIPE || error == ECONNRESET || error == ENOTCONN ||
         error == EBADF || error == ENXIO || error == ESHUTDOWN;
}

// Waits until the line takes bytes again; false when the time is up or a hang-up signal came.
bool WaitWritable(int fd, double until, bool stop_on_hangup, bool* gone) {
  for (;;) {
    if (stop_on_hangup && HangupSignalled()) return false;
    double left = until - MonotonicSeconds();
    if (left <= 0) return false;
    struct pollfd fds[2] = {{fd, POLLOUT | POLLRDHUP, 0}, {SignalPipeFd(), POLLIN, 0}};
    nfds_t count = stop_on_hangup && fds[1].fd >= 0 ? 2 : 1;
    int ready = poll(fds, count, static_cast<int>(std::ceil(left * 1000)));
    NoteWakeUp();
    if (ready < 0 && errno != EINTR) return false;
    if (ready <= 0) continue;
    if (HungUpEvents(fds[0].revents)) {
      *gone = true;
      return false;
    }
    if (fds[0].revents & POLLOUT) return true;
  }
}

// The write timer's signal only interrupts: no SA_RESTART, so a blocked write() returns.
void InterruptOnly(int) {}

// A write() on a description that may block, bounded in time: SIGALRM interrupts it after
// `seconds` and again every kWriteTimerRepeat after that (so that a tick that came just before
// the write began cannot leave it blocked), and it returns what it wrote by then or EINTR.
ssize_t TimedWrite(int fd, std::string_view bytes, double seconds) {
  static const bool installed = [] {
    struct sigaction action {};
    action.sa_handler = InterruptOnly;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;
    return sigaction(SIGALRM, &action, nullptr) == 0;
  }();
  auto interval = [](double value) {
    const double whole = std::floor(value);
    return timeval{static_cast<time_t>(whole), static_cast<suseconds_t>((value - whole) * 1e6)};
  };
  constexpr double kWriteTimerRepeat = 0.1;
  itimerval timer{interval(kWriteTimerRepeat), interval(std::max(seconds, 0.001))};
  if (installed) setitimer(ITIMER_REAL, &timer, nullptr);
  const ssize_t written = write(fd, bytes.data(), bytes.size());
  const int error = errno;
  itimerval off{};
  if (installed) setitimer(ITIMER_REAL, &off, nullptr);
  errno = error;
  return written;
}

ssize_t WriteSome(const LineFd& line, std::string_view bytes, double until) {
  if (line.socket) {
    return send(line.fd, bytes.data(), bytes.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
  }
  if (!line.nonblocking) return TimedWrite(line.fd, bytes, until - MonotonicSeconds());
  return write(line.fd, bytes.data(), bytes.size());
}

}  // namespace

LineFd OpenLineFd(int inherited, int access) {
  LineFd line;
  line.fd = inherited;
  if (inherited < 0) return line;
  int type = 0;
  socklen_t length = sizeof type;
  if (getsockopt(inherited, SOL_SOCKET, SO_TYPE, &type, &length) == 0) {
    line.socket = line.nonblocking = true;
    return line;
  }
  line.terminal = isatty(inherited) != 0;
  int flags = fcntl(inherited, F_GETFL);
  if (flags >= 0 && (flags & O_NONBLOCK) != 0) {
    line.nonblocking = true;
    return line;
  }
  struct stat info {};
  if (fstat(inherited, &info) != 0 || S_ISREG(info.st_mode)) return line;
  // The same terminal or pipe opened anew: O_NONBLOCK on it is ours alone.
  std::string path = "/proc/self/fd/" + std::to_string(inherited);
  int own = open(path.c_str(), access | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (own >= 0) {
    line.fd = own;
    line.own = line.nonblocking = true;
  }
  return line;
}

void CloseLineFd(LineFd& line) {
  if (line.own && line.fd >= 0) close(line.fd);
  line = LineFd{};
}

IoResult WriteAll(const LineFd& line, std::string_view bytes, double stall_seconds,
                  bool stop_on_hangup) {
  double until = MonotonicSeconds() + stall_seconds;
  while (!bytes.empty()) {
    ssize_t written = WriteSome(line, bytes, until);
    if (written > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(written));
      // A hang-up signal that cut a write short is never written past.
      if (stop_on_hangup && HangupSignalled()) return IoResult::kStalled;
      until = MonotonicSeconds() + stall_seconds;
      continue;
    }
    if (written < 0 && PeerGone(errno)) return IoResult::kClosed;
    if (written < 0 && errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK) {
      return IoResult::kClosed;
    }
    if (stop_on_hangup && HangupSignalled()) return IoResult::kStalled;
    if (written < 0 && errno == EINTR) {
      // A blocking write the timer cut short without a byte taken: the stall's bound.
      if (MonotonicSeconds() >= until) return IoResult::kStalled;
      continue;
    }
    bool gone = false;
    if (!WaitWritable(line.fd, until, stop_on_hangup, &gone)) {
      return gone ? IoResult::kClosed : IoResult::kStalled;
    }
  }
  return IoResult::kOk;
}

IoResult WriteAll(int fd, std::string_view bytes, double stall_seconds, bool stop_on_hangup) {
  return WriteAll(LineFd{.fd = fd}, bytes, stall_seconds, stop_on_hangup);
}

namespace {

// Bytes written to `fd` that its far end has not taken yet; -1 when the line cannot tell.
long long UntakenBytes(const LineFd& line, bool* pty) {
  int queued = 0;
  if (line.socket) return ioctl(line.fd, SIOCOUTQ, &queued) == 0 ? queued : -1;
  struct stat info {};
  if (fstat(line.fd, &info) != 0) return -1;
  if (S_ISFIFO(info.st_mode)) return ioctl(line.fd, FIONREAD, &queued) == 0 ? queued : -1;
  // Unix 98 pseudo-terminal slaves: majors 136 to 143.
  *pty = S_ISCHR(info.st_mode) && major(info.st_rdev) >= 136 && major(info.st_rdev) <= 143;
  if (*pty || isatty(line.fd) == 0) return -1;
  return ioctl(line.fd, TIOCOUTQ, &queued) == 0 ? queued : -1;
}

}  // namespace

void WaitUntilTaken(const LineFd& line, double seconds) {
  const double start = MonotonicSeconds();
  bool pty = false;
  for (;;) {
    const long long untaken = UntakenBytes(line, &pty);
    if (untaken <= 0 && !pty) return;
    double until = start + std::min(seconds, pty ? kPtySettleSeconds : seconds);
    double left = until - MonotonicSeconds();
    if (left <= 0 || HangupSignalled() || PollHungUp(line.fd)) return;
    // A look every few milliseconds, woken at once by a hang-up signal.
    struct pollfd signal_pipe = {SignalPipeFd(), POLLIN, 0};
    poll(&signal_pipe, signal_pipe.fd >= 0 ? 1 : 0,
         static_cast<int>(std::ceil(std::min(left, 0.005) * 1000)));
    NoteWakeUp();
  }
}

IoResult ReadSome(const LineFd& line, std::uint8_t* buffer, std::size_t capacity,
                  std::size_t* got) {
  *got = 0;
  if (!line.nonblocking && !line.terminal) {
    // A blocking description: only read what poll() says is there.
    struct pollfd poll_fd = {line.fd, POLLIN, 0};
    int ready = poll(&poll_fd, 1, 0);
    if (ready < 0) return errno == EINTR ? IoResult::kNone : IoResult::kClosed;
    if (ready == 0) return IoResult::kNone;
    if ((poll_fd.revents & POLLIN) == 0) return IoResult::kClosed;  // POLLHUP, POLLERR, POLLNVAL
  }
  ssize_t count =
      line.socket ? recv(line.fd, buffer, capacity, MSG_DONTWAIT) : read(line.fd, buffer, capacity);
  if (count > 0) {
    *got = static_cast<std::size_t>(count);
    return IoResult::kOk;
  }
  // A raw terminal (VMIN 0, VTIME 0) reads 0 bytes when nothing is there; its hang-up shows
  // in poll() and in EIO. Anything else reads 0 only at the end of the stream.
  if (count == 0) return line.terminal ? IoResult::kNone : IoResult::kClosed;
  if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) return IoResult::kNone;
  return IoResult::kClosed;
}

IoResult ReadSome(int fd, std::uint8_t* buffer, std::size_t capacity, std::size_t* got) {
  return ReadSome(LineFd{.fd = fd}, buffer, capacity, got);
}

bool HungUpEvents(short revents) { return (revents & kGone) != 0; }

bool PollHungUp(int fd) {
  // POLLRDHUP: a socket whose peer has closed, seen before a read finds its end.
  struct pollfd poll_fd = {fd, POLLRDHUP, 0};
  if (poll(&poll_fd, 1, 0) <= 0) return false;
  return HungUpEvents(poll_fd.revents);
}

}  // namespace platform::real
