// The door's terminal and the caller's line.
#include "server/relay.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace server {
namespace {

constexpr std::size_t kMostBacklog = 64 * 1024;
// One batch from the door; the loop is one thread, so every relay shares the one buffer.
constexpr std::size_t kBatchSize = 64 * 1024;
char batch[kBatchSize];

}  // namespace

Relay::Relay(EventLoop& loop, CallerLink& link, int pty_master, Charset charset)
    : loop_(loop), link_(link), pty_(pty_master), charset_(charset), last_input_(loop.Now()) {
  fcntl(pty_, F_SETFL, fcntl(pty_, F_GETFL) | O_NONBLOCK);
  link_.on_input = [this](std::string_view bytes) { ToDoor(bytes); };
  link_.on_drained = [this] { UpdateWatch(); };
  loop_.Watch(pty_, 0, [this](short revents) {
    if (revents & POLLOUT) FlushToDoor();
    if (pty_ >= 0 && !door_let_go_ && (revents & (POLLIN | POLLHUP | POLLERR))) FromDoor(false);
  });
  UpdateWatch();
}

Relay::~Relay() {
  if (!caller_gone_) {
    link_.on_input = nullptr;
    link_.on_drained = nullptr;
  }
  CloseTerminal();
}

void Relay::UpdateWatch() {
  if (pty_ < 0 || door_let_go_) return;
  short events = 0;
  if (link_.Backlog() < kMostBacklog) events |= POLLIN;
  if (!to_door_.empty()) events |= POLLOUT;
  loop_.SetEvents(pty_, events);
}

// What the door has written, read until the terminal has no more (or a batch is full), and
// sent in one piece. A read that gives less than it was asked for has taken all there was:
// the loop says when there is more, so no second read is spent to hear that there is none.
// `all`: the door has exited, so read on until nothing is left.
void Relay::FromDoor(bool all) {
  for (;;) {
    std::size_t have = 0;
    bool ended = false;
    while (have < kBatchSize) {
      const ssize_t got = read(pty_, batch + have, kBatchSize - have);
      if (got > 0) {
        have += static_cast<std::size_t>(got);
        if (!all && have < kBatchSize) break;
      } else if (got < 0 && errno == EINTR) {
        continue;
      } else {
        ended = got == 0 || errno != EAGAIN;
        break;
      }
    }
    if (have > 0 && !caller_gone_) {
      const std::string_view bytes(batch, have);
      if (charset_ == Charset::kUtf8) {
        link_.Send(DoorToUtf8(bytes));
      } else {
        link_.Send(bytes);
      }
    }
    if (ended) {
      // The door has let go of its terminal: it is ending. Its exit comes through SIGCHLD.
      door_let_go_ = true;
      loop_.SetEvents(pty_, 0);
      return;
    }
    if (!all || have < kBatchSize) break;
  }
  UpdateWatch();
}

void Relay::ToDoor(std::string_view bytes) {
  last_input_ = loop_.Now();
  if (charset_ == Charset::kUtf8) {
    to_door_ += from_caller_.Take(bytes);
  } else {
    to_door_.append(bytes);
  }
  FlushToDoor();
}

void Relay::FlushToDoor() {
  while (!to_door_.empty() && pty_ >= 0) {
    const ssize_t put = write(pty_, to_door_.data(), to_door_.size());
    if (put > 0) {
      to_door_.erase(0, static_cast<std::size_t>(put));
    } else if (put < 0 && errno == EINTR) {
      continue;
    } else {
      break;
    }
  }
  // A door that does not read holds the caller back, not the server's memory.
  if (!caller_gone_) link_.PauseInput(to_door_.size() >= kMostBacklog);
  UpdateWatch();
}

void Relay::Finish() {
  if (pty_ >= 0) FromDoor(true);
  CloseTerminal();
}

void Relay::CloseTerminal() { loop_.Close(pty_); }

void Relay::CallerGone() {
  caller_gone_ = true;
  link_.on_input = nullptr;
  link_.on_drained = nullptr;
}

}  // namespace server
