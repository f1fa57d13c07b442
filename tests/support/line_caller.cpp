// The far end of a socket or serial line: reading into the caller's screen through libtelnet
// or as it is, typing, hanging up; and the loopback sockets and pty ports the tests hand the
// door.
#include "support/line_caller.h"

#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <libtelnet.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstddef>  // libtelnet.h uses size_t without including it
#include <stdexcept>

#include "platform/real/pty_master.h"

namespace support {
namespace {

[[noreturn]] void Fail(const std::string& what) {
  throw std::runtime_error(what + ": " + strerror(errno));
}

// The client supports no option either: whatever the door might ask is refused.
constexpr telnet_telopt_t kNoOptions[] = {{-1, 0, 0}};
// A client that names its terminal type when asked.
constexpr telnet_telopt_t kTerminalType[] = {{TELNET_TELOPT_TTYPE, TELNET_WILL, TELNET_DONT},
                                             {-1, 0, 0}};

sockaddr_in Loopback(int port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return address;
}

}  // namespace

LineCaller::LineCaller(int fd, Protocol protocol, bool answers_ansi, std::string terminal_type)
    : screen_(std::make_unique<CallerScreen>()),
      fd_(fd),
      protocol_(protocol),
      terminal_type_(std::move(terminal_type)) {
  screen_->answers_ansi = answers_ansi;
  fcntl(fd_, F_SETFL, fcntl(fd_, F_GETFL) | O_NONBLOCK);
  if (protocol_ == Protocol::kTelnet) {
    telnet_ = telnet_init(terminal_type_.empty() ? kNoOptions : kTerminalType,
                          &LineCaller::OnTelnet, 0, this);
    if (telnet_ == nullptr) throw std::runtime_error("telnet_init");
  }
}

LineCaller::~LineCaller() {
  HangUp();
  if (telnet_ != nullptr) telnet_free(telnet_);
}

void LineCaller::OnTelnet(telnet_t*, telnet_event_t* event, void* self) {
  auto* caller = static_cast<LineCaller*>(self);
  if (event->type == TELNET_EV_DATA) {
    caller->screen_->Feed(std::string_view(event->data.buffer, event->data.size));
  } else if (event->type == TELNET_EV_SEND) {
    caller->SendRaw(std::string_view(event->data.buffer, event->data.size));
  } else if (event->type == TELNET_EV_TTYPE && event->ttype.cmd == TELNET_TTYPE_SEND) {
    telnet_ttype_is(caller->telnet_, caller->terminal_type_.c_str());
  }
}

ReadOnce LineCaller::Read(double seconds) {
  if (fd_ < 0 || ended_) return ReadOnce::kEnded;
  pollfd fd{fd_, POLLIN, 0};
  if (poll(&fd, 1, PollMilliseconds(seconds)) <= 0) return ReadOnce::kNothing;
  ReadOnce result = ReadOnce::kNothing;
  char buffer[4096];
  for (;;) {
    ssize_t n = read(fd_, buffer, sizeof buffer);
    if (n > 0) {
      std::string_view bytes(buffer, static_cast<std::size_t>(n));
      wire_.append(bytes);
      if (telnet_ != nullptr) {
        telnet_recv(telnet_, bytes.data(), bytes.size());
      } else {
        screen_->Feed(bytes);
      }
      result = ReadOnce::kData;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) break;
    ended_ = true;  // end of stream, a reset, or EIO from a pty whose slave is closed
    break;
  }
  std::string reply = screen_->TakeReply();
  if (!reply.empty()) Send(reply);
  return result == ReadOnce::kNothing && ended_ ? ReadOnce::kEnded : result;
}

bool LineCaller::WaitFor(std::string_view text, double timeout_seconds) {
  return ReadUntil([&] { return screen_->Find(text, typed_mark_).has_value(); },
                   [this](double seconds) { return Read(seconds); }, timeout_seconds,
                   last_elapsed_);
}

void LineCaller::Drain(double seconds) {
  ReadFor([this](double slice) { return Read(slice); }, seconds, last_elapsed_);
}

void LineCaller::Type(std::string_view bytes) {
  typed_mark_ = screen_->Mark();
  Send(bytes);
}

void LineCaller::Send(std::string_view bytes) {
  if (telnet_ != nullptr) {
    telnet_send(telnet_, bytes.data(), bytes.size());  // comes back through OnTelnet
  } else {
    SendRaw(bytes);
  }
}

void LineCaller::SendRaw(std::string_view bytes) {
  while (fd_ >= 0 && !bytes.empty()) {
    ssize_t n = send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n < 0 && errno == ENOTSOCK) n = write(fd_, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(n));
    } else if (n < 0 && errno == EAGAIN) {
      pollfd fd{fd_, POLLOUT, 0};
      poll(&fd, 1, 100);
    } else if (!(n < 0 && errno == EINTR)) {
      return;  // the door's end is gone
    }
  }
}

void LineCaller::HangUp() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
}

TcpPair LoopbackTcpPair() {
  LoopbackListener listener;
  TcpPair pair;
  pair.caller = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (pair.caller < 0) Fail("socket");
  sockaddr_in address = Loopback(listener.port());
  if (connect(pair.caller, reinterpret_cast<sockaddr*>(&address), sizeof address) < 0) {
    Fail("connect");
  }
  pair.door = listener.Accept(5);
  if (pair.door < 0) Fail("accept");
  return pair;
}

LoopbackListener::LoopbackListener() {
  fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd_ < 0) Fail("socket");
  sockaddr_in address = Loopback(0);
  if (bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) < 0) Fail("bind");
  if (listen(fd_, 4) < 0) Fail("listen");
  socklen_t length = sizeof address;
  if (getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) < 0) Fail("getsockname");
  port_ = ntohs(address.sin_port);
}

LoopbackListener::~LoopbackListener() {
  if (fd_ >= 0) close(fd_);
}

int LoopbackListener::Accept(double timeout_seconds) {
  pollfd fd{fd_, POLLIN, 0};
  if (poll(&fd, 1, PollMilliseconds(timeout_seconds)) <= 0) return -1;
  return accept4(fd_, nullptr, nullptr, 0);  // no SOCK_CLOEXEC: the door inherits it
}

PtyPort OpenPtyPort() {
  PtyPort port;
  platform::real::PtyMaster opened = platform::real::OpenPtyMaster();
  port.master = opened.master;
  port.device = opened.slave_name;
  return port;
}

}  // namespace support
