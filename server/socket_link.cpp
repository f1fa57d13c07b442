// The non-blocking socket under a caller link.
#include "server/socket_link.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace server {
namespace {

// Carries a caller's bytes between one non-blocking socket and the event loop. Write sends what
// the kernel takes at once and leaves the rest in outgoing_, which Flush empties as the loop
// reports room, while OnReady passes input to Received. UpdateWatch derives the watched events
// from the flags and outgoing_. Start must come first for the loop to report anything; afterwards
// the link finishes through Ended, or through Release, which gives the descriptor away.
constexpr std::size_t kReadSize = 4096;
constexpr int kReleaseFlushMs = 2000;
// A caller who has this much waiting has stopped reading (the call's own output stops at far
// less, see session.cpp): only a flood of telnet negotiations gets here, and it is dropped.
constexpr std::size_t kMostOutgoing = 1024 * 1024;

}  // namespace

SocketLink::SocketLink(EventLoop& loop, int fd, std::string address)
    : CallerLink(std::move(address)), loop_(loop), fd_(fd) {}

SocketLink::~SocketLink() {
  if (linger_timer_ != 0) loop_.Cancel(linger_timer_);
  loop_.Close(fd_);
}

void SocketLink::Start() {
  if (started_ || ended_) return;
  started_ = true;
  loop_.Watch(fd_, 0, [this](short revents) { OnReady(revents); });
  UpdateWatch();
}

void SocketLink::UpdateWatch() {
  if (fd_ < 0 || !started_) return;
  short events = 0;
  // Closing stops input while the queue drains; once the sending side is shut, reading resumes
  // even if paused, since a read is what shows that the peer has closed.
  if ((!paused_ && !closing_) || write_shut_) events |= POLLIN;
  if (!outgoing_.empty()) events |= POLLOUT;
  loop_.SetEvents(fd_, events);
}

void SocketLink::PauseInput(bool paused) {
  paused_ = paused;
  UpdateWatch();
}

void SocketLink::Write(std::string_view bytes) {
  if (fd_ < 0 || ended_) return;
  if (outgoing_.size() + bytes.size() > kMostOutgoing) {
    Ended();
    return;
  }
  if (outgoing_.empty()) {
    // The usual case: the piece leaves whole at once, straight from the caller's buffer.
    for (;;) {
      // Without MSG_NOSIGNAL, sending to a peer that has gone would raise SIGPIPE, which by
      // default ends the whole process.
      const ssize_t sent = send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
      if (sent >= 0) {
        bytes.remove_prefix(static_cast<std::size_t>(sent));
        break;
      }
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) break;
      Ended();
      return;
    }
    if (bytes.empty()) return;
  }
  outgoing_.append(bytes);
  Flush();
}

void SocketLink::Flush() {
  while (!outgoing_.empty()) {
    const ssize_t sent = send(fd_, outgoing_.data(), outgoing_.size(), MSG_NOSIGNAL);
    if (sent > 0) {
      outgoing_.erase(0, static_cast<std::size_t>(sent));
      continue;
    }
    if (sent < 0 && errno == EINTR) continue;
    if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
    Ended();
    return;
  }
  UpdateWatch();
  if (outgoing_.empty()) {
    if (closing_ && linger_seconds_ > 0) {
      Linger();
    } else if (closing_) {
      Ended();
    } else {
      Drained();
    }
  }
}

void SocketLink::Drained() {
  if (on_drained) on_drained();
}

void SocketLink::OnReady(short revents) {
  if (revents & POLLOUT) {
    Flush();
    // Flush can end the link, on a failed send or on finishing a close, and the socket must not be
    // read after that.
    if (fd_ < 0 || ended_) return;
  }
  if (revents & (POLLIN | POLLHUP | POLLERR)) {
    char buffer[kReadSize];
    const ssize_t got = recv(fd_, buffer, sizeof buffer, 0);
    if (got > 0 && write_shut_) {
      // Lingering: read only to keep the kernel from answering with a reset.
    } else if (got > 0) {
      Received(std::string_view(buffer, static_cast<std::size_t>(got)));
    } else if (got == 0 || (errno != EAGAIN && errno != EINTR && errno != EWOULDBLOCK)) {
      Ended();
    }
  }
}

void SocketLink::Close(bool now) {
  if (ended_) return;
  closing_ = true;
  if (now || outgoing_.empty()) {
    Ended();
  } else {
    UpdateWatch();
  }
}

void SocketLink::CloseLingering(double seconds) {
  if (ended_ || closing_) return;
  linger_seconds_ = seconds;
  closing_ = true;
  if (outgoing_.empty()) {
    Linger();
  } else {
    UpdateWatch();
  }
}

void SocketLink::Linger() {
  if (write_shut_) return;
  write_shut_ = true;
  shutdown(fd_, SHUT_WR);
  linger_timer_ = loop_.After(linger_seconds_, [this] {
    // Zeroed first because this timer has already fired, so Ended finds nothing to cancel.
    linger_timer_ = 0;
    Ended();
  });
  UpdateWatch();
}

int SocketLink::Release() {
  loop_.Unwatch(fd_);
  // Holds up the loop, since it polls right here. Each pass counts as 50 ms even when it sends at
  // once, so 2000 allows 40 passes at most; bytes still queued then stay unsent.
  for (int waited = 0; !outgoing_.empty() && waited < kReleaseFlushMs; waited += 50) {
    const ssize_t sent = send(fd_, outgoing_.data(), outgoing_.size(), MSG_NOSIGNAL);
    if (sent > 0) {
      outgoing_.erase(0, static_cast<std::size_t>(sent));
    } else if (sent < 0 && errno != EAGAIN && errno != EINTR) {
      break;
    } else {
      pollfd ready{fd_, POLLOUT, 0};
      poll(&ready, 1, 50);
    }
  }
  const int fd = fd_;
  // From here the destructor no longer closes the socket given away, and ended_ keeps on_closed
  // from being called for it.
  fd_ = -1;
  ended_ = true;
  return fd;
}

// The connection is over: closed here, and the session told once.
void SocketLink::Ended() {
  if (ended_) return;
  // Set before on_closed runs, so a Close made from inside it returns at once.
  ended_ = true;
  if (linger_timer_ != 0) {
    loop_.Cancel(linger_timer_);
    linger_timer_ = 0;
  }
  loop_.Close(fd_);
  outgoing_.clear();
  if (on_closed) on_closed();
}

}  // namespace server
