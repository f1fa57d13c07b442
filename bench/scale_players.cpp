// The scale benchmark's players and their epoll set.
#include "scale_players.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <libtelnet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <wslay/wslay.h>

#include <cerrno>
#include <cstddef>  // libtelnet.h uses size_t without including it
#include <cstring>
#include <random>
#include <stdexcept>

#include "pty_node.h"
#include "support/server_process.h"

namespace bench {
namespace {

int ConnectFrom(int port, const std::string& from) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) throw std::runtime_error("socket: " + std::string(strerror(errno)));
  if (!support::ConnectLoopback(fd, from, port)) {
    const std::string error = strerror(errno);
    close(fd);
    throw std::runtime_error("connect from " + from + ": " + error);
  }
  const int on = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
  return fd;
}

class Raw : public ScalePlayer {
 public:
  explicit Raw(int fd) { fd_ = fd; }
  void Type(std::string_view keys) override { WriteAll(keys); }
  void Readable() override {
    char buffer[16384];
    for (;;) {
      const ssize_t got = read(fd_, buffer, sizeof buffer);
      if (got > 0) {
        Take(std::string_view(buffer, static_cast<std::size_t>(got)));
        continue;
      }
      if (got == 0 || (errno != EAGAIN && errno != EINTR)) End();
      return;
    }
  }
};

class Telnet : public ScalePlayer {
 public:
  explicit Telnet(int fd) {
    fd_ = fd;
    // As the usual clients do: the server echoes and needs no go-ahead; nothing else.
    static const telnet_telopt_t kOptions[] = {{TELNET_TELOPT_ECHO, TELNET_WONT, TELNET_DO},
                                               {TELNET_TELOPT_SGA, TELNET_WILL, TELNET_DO},
                                               {-1, 0, 0}};
    telnet_ = telnet_init(kOptions, &Telnet::OnEvent, 0, this);
  }
  ~Telnet() override { telnet_free(telnet_); }
  void Type(std::string_view keys) override { telnet_send(telnet_, keys.data(), keys.size()); }
  void Readable() override {
    char buffer[16384];
    for (;;) {
      const ssize_t got = read(fd_, buffer, sizeof buffer);
      if (got > 0) {
        telnet_recv(telnet_, buffer, static_cast<std::size_t>(got));
        continue;
      }
      if (got == 0 || (errno != EAGAIN && errno != EINTR)) End();
      return;
    }
  }

 private:
  static void OnEvent(telnet_t*, telnet_event_t* event, void* self) {
    auto* player = static_cast<Telnet*>(self);
    if (event->type == TELNET_EV_DATA) {
      player->Take(std::string_view(event->data.buffer, event->data.size));
    } else if (event->type == TELNET_EV_SEND) {
      player->WriteAll(std::string_view(event->data.buffer, event->data.size));
    }
  }
  telnet_t* telnet_ = nullptr;
};

class Web : public ScalePlayer {
 public:
  Web(int fd, const std::string& path, const std::string& origin) {
    fd_ = fd;
    WriteAll("GET " + path +
             " HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
             "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n"
             "Origin: " +
             origin + "\r\n\r\n");
  }
  ~Web() override {
    if (context_ != nullptr) wslay_event_context_free(context_);
  }
  void Type(std::string_view keys) override {
    if (context_ == nullptr) return;
    const wslay_event_msg message{WSLAY_BINARY_FRAME,
                                  reinterpret_cast<const std::uint8_t*>(keys.data()), keys.size()};
    wslay_event_queue_msg(context_, &message);
    wslay_event_send(context_);
  }
  void Readable() override {
    char buffer[16384];
    for (;;) {
      const ssize_t got = read(fd_, buffer, sizeof buffer);
      if (got > 0) {
        unread_.append(buffer, static_cast<std::size_t>(got));
        continue;
      }
      if (got == 0 || (errno != EAGAIN && errno != EINTR)) {
        End();
        return;
      }
      break;
    }
    if (context_ == nullptr) {
      const std::size_t end = unread_.find("\r\n\r\n");
      if (end == std::string::npos) return;
      if (unread_.compare(0, 12, "HTTP/1.1 101") != 0) {
        End();
        return;
      }
      unread_.erase(0, end + 4);
      const wslay_event_callbacks callbacks{&Web::Recv, &Web::Send, &Web::Mask,   nullptr,
                                            nullptr,    nullptr,    &Web::Message};
      wslay_event_context_client_init(&context_, &callbacks, this);
    }
    // Pings are answered by wslay itself.
    if (wslay_event_recv(context_) != 0 || wslay_event_send(context_) != 0) End();
  }

 private:
  static ssize_t Recv(wslay_event_context_ptr context, std::uint8_t* buffer, std::size_t length,
                      int, void* self) {
    auto& web = *static_cast<Web*>(self);
    if (web.unread_.empty()) {
      wslay_event_set_error(context, WSLAY_ERR_WOULDBLOCK);
      return -1;
    }
    const std::size_t taken = std::min(length, web.unread_.size());
    std::memcpy(buffer, web.unread_.data(), taken);
    web.unread_.erase(0, taken);
    return static_cast<ssize_t>(taken);
  }
  static ssize_t Send(wslay_event_context_ptr, const std::uint8_t* data, std::size_t length, int,
                      void* self) {
    static_cast<Web*>(self)->WriteAll(
        std::string_view(reinterpret_cast<const char*>(data), length));
    return static_cast<ssize_t>(length);
  }
  static int Mask(wslay_event_context_ptr, std::uint8_t* buffer, std::size_t length, void*) {
    static std::mt19937 random(7);
    for (std::size_t i = 0; i < length; ++i) buffer[i] = static_cast<std::uint8_t>(random());
    return 0;
  }
  static void Message(wslay_event_context_ptr, const wslay_event_on_msg_recv_arg* arg, void* self) {
    if (arg->opcode == WSLAY_BINARY_FRAME || arg->opcode == WSLAY_TEXT_FRAME) {
      static_cast<Web*>(self)->Take(
          std::string_view(reinterpret_cast<const char*>(arg->msg), arg->msg_length));
    }
  }
  wslay_event_context_ptr context_ = nullptr;
  std::string unread_;
};

class Pty : public Raw {
 public:
  Pty(int master, pid_t child) : Raw(master) { child_ = child; }
};

}  // namespace

ScalePlayer::~ScalePlayer() {
  if (fd_ >= 0) close(fd_);
  if (child_ > 0) {
    kill(child_, SIGTERM);
    waitpid(child_, nullptr, 0);
  }
}

void ScalePlayer::End() { ended_ = true; }

void ScalePlayer::WriteAll(std::string_view bytes) {
  while (!bytes.empty() && !ended_) {
    const ssize_t put = write(fd_, bytes.data(), bytes.size());
    if (put > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(put));
    } else if (put < 0 && errno == EAGAIN) {
      pollfd room{fd_, POLLOUT, 0};
      poll(&room, 1, 100);
    } else if (put < 0 && errno != EINTR) {
      End();
    }
  }
}

bool ScalePlayer::Advance() {
  if (probe) {
    if (received_.find('Z', seen) != std::string::npos) return true;
    if (Now() - probed_at > 0.1) {
      probed_at = Now();
      Type("Z");
    }
    return false;
  }
  if (!retry_on.empty() && step < script.size()) {
    const std::size_t again = received_.find(retry_on, seen);
    if (again != std::string::npos) {
      seen = again + retry_on.size();
      step = 0;
      ++retries;
    }
  }
  while (step < script.size()) {
    const std::size_t at = received_.find(script[step].text, seen);
    if (at == std::string::npos) {
      if (script[step].optional && step + 1 < script.size() &&
          received_.find(script[step + 1].text, seen) != std::string::npos) {
        ++step;
        continue;
      }
      return false;
    }
    seen = at + script[step].text.size();
    if (!script[step].keys.empty()) Type(script[step].keys);
    ++step;
  }
  return true;
}

std::unique_ptr<ScalePlayer> TelnetPlayer(int port, const std::string& from) {
  return std::make_unique<Telnet>(ConnectFrom(port, from));
}

std::unique_ptr<ScalePlayer> RawPlayer(int port, const std::string& from) {
  return std::make_unique<Raw>(ConnectFrom(port, from));
}

std::unique_ptr<ScalePlayer> WebPlayer(int port, const std::string& from, const std::string& path,
                                       const std::string& origin) {
  return std::make_unique<Web>(ConnectFrom(port, from), path, origin);
}

std::unique_ptr<ScalePlayer> PtyPlayer(const std::vector<std::string>& argv) {
  int master = -1;
  winsize size{};
  size.ws_row = 25;
  size.ws_col = 80;
  // Raw from the start, as the client sets it: the terminal itself echoes nothing typed.
  termios raw{};
  cfmakeraw(&raw);
  const pid_t child = forkpty(&master, nullptr, &raw, &size);
  if (child < 0) throw std::runtime_error("forkpty: " + std::string(strerror(errno)));
  if (child == 0) {
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
  fcntl(master, F_SETFD, FD_CLOEXEC);
  return std::make_unique<Pty>(master, child);
}

ScaleDriver::ScaleDriver() : epoll_fd_(epoll_create1(EPOLL_CLOEXEC)) {}

ScaleDriver::~ScaleDriver() { close(epoll_fd_); }

void ScaleDriver::Add(ScalePlayer& player) {
  epoll_event event{};
  event.events = EPOLLIN;
  event.data.ptr = &player;
  epoll_ctl(epoll_fd_, EPOLL_CTL_ADD, player.fd(), &event);
}

void ScaleDriver::Remove(ScalePlayer& player) {
  epoll_ctl(epoll_fd_, EPOLL_CTL_DEL, player.fd(), nullptr);
}

void ScaleDriver::Poll(double seconds) {
  epoll_event events[256];
  const int ready =
      epoll_wait(epoll_fd_, events, 256, seconds <= 0 ? 0 : static_cast<int>(seconds * 1000) + 1);
  for (int i = 0; i < ready; ++i) {
    auto* player = static_cast<ScalePlayer*>(events[i].data.ptr);
    if (!player->ended()) player->Readable();
    if (player->ended()) Remove(*player);
  }
}

std::string CallerAddress(int i) {
  return "127.10." + std::to_string(i / 250) + "." + std::to_string(i % 250 + 1);
}

}  // namespace bench
