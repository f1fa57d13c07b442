// A connected socket pair, the child on one end, and the caller's screen fed from the other.
#include "support/socket_call.h"

#include <arpa/inet.h>
#include <errno.h>
#include <netinet/in.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace support {
namespace {

[[noreturn]] void Fail(const std::string& what) {
  throw std::runtime_error(what + ": " + strerror(errno));
}

void SetBuffer(int fd, int option, int bytes) {
  if (bytes > 0 && setsockopt(fd, SOL_SOCKET, option, &bytes, sizeof bytes) < 0) {
    Fail("setsockopt");
  }
}

// A connected pair over 127.0.0.1: {the caller's end, the door's end}.
std::pair<int, int> TcpPair(int buffer_bytes) {
  int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listener < 0) Fail("socket");
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) < 0 ||
      listen(listener, 1) < 0 ||
      getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) < 0) {
    Fail("listen");
  }
  int caller = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (caller < 0) Fail("socket");
  SetBuffer(caller, SO_RCVBUF, buffer_bytes);  // before connecting, so the window is small
  if (connect(caller, reinterpret_cast<sockaddr*>(&address), sizeof address) < 0) {
    Fail("connect");
  }
  int door = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
  if (door < 0) Fail("accept");
  close(listener);
  SetBuffer(door, SO_SNDBUF, buffer_bytes);
  return {caller, door};
}

std::pair<int, int> UnixPair(int buffer_bytes) {
  int ends[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) < 0) Fail("socketpair");
  SetBuffer(ends[0], SO_RCVBUF, buffer_bytes);
  SetBuffer(ends[1], SO_SNDBUF, buffer_bytes);
  return {ends[0], ends[1]};
}

}  // namespace

SocketCall::SocketCall(const std::filesystem::path& folder, SocketOptions options) {
  screen_ = std::make_unique<CallerScreen>(24, 80, CallerScreen::Input::kCp437);
  screen_->answers_ansi = options.answers_ansi;
  auto [caller, door] =
      options.unix_socket ? UnixPair(options.buffer_bytes) : TcpPair(options.buffer_bytes);
  ChildLaunch launch{.folder = folder, .argv = {options.binary}, .env = options.env,
                 .line_fd = door, .line_number = options.descriptor};
  launch.argv.insert(launch.argv.end(), options.args.begin(), options.args.end());
  child_ = std::make_unique<ChildOnDescriptor>(launch, caller, door, [this](std::string_view bytes) {
    received_.append(bytes);
    screen_->Feed(bytes);
    return screen_->TakeReply();
  });
}

SocketCall::~SocketCall() = default;

bool SocketCall::WaitFor(std::string_view text, double timeout_seconds) {
  return child_->ReadUntil([&] { return screen_->Find(text, typed_mark_).has_value(); },
                           timeout_seconds);
}

void SocketCall::Drain(double seconds) { child_->ReadFor(seconds); }

void SocketCall::Type(std::string_view bytes) {
  typed_mark_ = screen_->Mark();
  child_->Write(bytes);
}

void SocketCall::Close() { child_->Close(); }

void SocketCall::Reset() { child_->Close(true); }

void SocketCall::Signal(int signal_number) { child_->Signal(signal_number); }

std::optional<int> SocketCall::WaitExit(double timeout_seconds) {
  return child_->WaitExit(timeout_seconds);
}

}  // namespace support
