// Starting the program on a loopback TCP connection and playing the caller's end of it.
#include "support/socket_call.h"

#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <stdexcept>

extern char** environ;

namespace support {
namespace {

using SteadyClock = std::chrono::steady_clock;

double SecondsSince(SteadyClock::time_point start) {
  return std::chrono::duration<double>(SteadyClock::now() - start).count();
}

int Milliseconds(double seconds) {
  return seconds <= 0 ? 0 : static_cast<int>(std::ceil(seconds * 1000.0));
}

[[noreturn]] void Fail(const std::string& what) {
  throw std::runtime_error(what + ": " + strerror(errno));
}

void SetBuffer(int fd, int option, int bytes) {
  if (bytes > 0 && setsockopt(fd, SOL_SOCKET, option, &bytes, sizeof bytes) < 0) {
    Fail("setsockopt");
  }
}

// A connected pair over 127.0.0.1: {the caller's end, the door's end}.
std::pair<int, int> ConnectedPair(int buffer_bytes) {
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

// In the child, between fork and exec: only async-signal-safe calls.
[[noreturn]] void StartChild(int door, int descriptor, const char* folder, char* const argv[],
                             char* const envp[], int report) {
  auto fail = [report] {
    int error = errno;
    (void)!write(report, &error, sizeof error);
    _exit(127);
  };
  for (int sig : {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGPIPE, SIGCHLD}) signal(sig, SIG_DFL);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  if (setsid() < 0) fail();  // no controlling terminal: the socket is the only line
  int null = open("/dev/null", O_RDWR);
  if (null < 0) fail();
  if (descriptor < 0) {
    if (dup2(door, 0) < 0 || dup2(door, 1) < 0 || dup2(null, 2) < 0) fail();
    if (door > 2) close(door);
  } else {
    if (dup2(null, 0) < 0 || dup2(null, 1) < 0 || dup2(null, 2) < 0) fail();
    if (door != descriptor) {
      if (dup2(door, descriptor) < 0) fail();
      close(door);
    }
    if (fcntl(descriptor, F_SETFD, 0) < 0) fail();  // kept across exec
  }
  if (null > 2 && null != descriptor) close(null);
  if (chdir(folder) < 0) fail();
  execve(argv[0], argv, envp);
  fail();
  _exit(127);
}

}  // namespace

SocketCall::SocketCall(const std::filesystem::path& folder, SocketOptions options) {
  screen_ = std::make_unique<CallerScreen>(24, 80, CallerScreen::Input::kCp437);
  screen_->answers_ansi = options.answers_ansi;
  auto [caller, door] = ConnectedPair(options.buffer_bytes);
  socket_ = caller;

  std::vector<std::string> words = {options.binary};
  words.insert(words.end(), options.args.begin(), options.args.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  std::vector<std::string> env_words = options.env;
  std::vector<char*> envp;
  for (char** entry = environ; *entry != nullptr; ++entry) envp.push_back(*entry);
  for (std::string& word : env_words) envp.push_back(word.data());
  envp.push_back(nullptr);
  const std::string directory = folder.string();

  int report[2];
  if (pipe2(report, O_CLOEXEC) < 0) Fail("pipe2");
  pid_ = fork();
  if (pid_ < 0) Fail("fork");
  if (pid_ == 0) {
    StartChild(door, options.descriptor, directory.c_str(), argv.data(), envp.data(), report[1]);
  }
  close(report[1]);
  close(door);
  int child_error = 0;
  ssize_t got;
  do {
    got = read(report[0], &child_error, sizeof child_error);
  } while (got < 0 && errno == EINTR);
  close(report[0]);
  if (got > 0) {
    Reap(true);
    errno = child_error;
    Fail("starting " + options.binary);
  }
  fcntl(socket_, F_SETFL, fcntl(socket_, F_GETFL) | O_NONBLOCK);
}

SocketCall::~SocketCall() {
  if (running()) {
    kill(pid_, SIGKILL);
    Reap(true);
  }
  if (socket_ >= 0) close(socket_);
}

SocketCall::Read SocketCall::ReadOnce(double seconds) {
  if (socket_ < 0 || output_ended_) return Read::kEnded;
  pollfd fd{socket_, POLLIN, 0};
  if (poll(&fd, 1, Milliseconds(seconds)) <= 0) return Read::kNothing;
  Read result = Read::kNothing;
  char buffer[4096];
  for (;;) {
    ssize_t n = read(socket_, buffer, sizeof buffer);
    if (n > 0) {
      std::string_view bytes(buffer, static_cast<std::size_t>(n));
      received_.append(bytes);
      screen_->Feed(bytes);
      result = Read::kData;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) break;
    output_ended_ = true;  // the door's end is closed (or reset)
    break;
  }
  std::string reply = screen_->TakeReply();
  if (!reply.empty()) WriteAll(reply);
  return result == Read::kNothing && output_ended_ ? Read::kEnded : result;
}

bool SocketCall::WaitFor(std::string_view text, double timeout_seconds) {
  const auto start = SteadyClock::now();
  for (;;) {
    if (screen_->Find(text, typed_mark_)) return true;
    const double remaining = timeout_seconds - SecondsSince(start);
    if (remaining <= 0 || ReadOnce(remaining) == Read::kEnded) {
      return screen_->Find(text, typed_mark_).has_value();
    }
  }
}

void SocketCall::Drain(double seconds) {
  const auto start = SteadyClock::now();
  for (double remaining = seconds; remaining > 0; remaining = seconds - SecondsSince(start)) {
    if (ReadOnce(remaining) == Read::kEnded) break;
  }
}

void SocketCall::Type(std::string_view bytes) {
  typed_mark_ = screen_->Mark();
  WriteAll(bytes);
}

void SocketCall::WriteAll(std::string_view bytes) {
  if (socket_ < 0) return;
  while (!bytes.empty()) {
    ssize_t n = send(socket_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(n));
    } else if (n < 0 && errno == EAGAIN) {
      pollfd fd{socket_, POLLOUT, 0};
      poll(&fd, 1, 100);
    } else if (!(n < 0 && errno == EINTR)) {
      return;  // the door's end is gone
    }
  }
}

void SocketCall::Close() {
  if (socket_ >= 0) close(socket_);
  socket_ = -1;
}

void SocketCall::Reset() {
  if (socket_ < 0) return;
  linger abort_close{1, 0};
  setsockopt(socket_, SOL_SOCKET, SO_LINGER, &abort_close, sizeof abort_close);
  close(socket_);
  socket_ = -1;
}

void SocketCall::Signal(int signal_number) {
  if (running()) kill(pid_, signal_number);
}

void SocketCall::Reap(bool block) {
  if (!running()) return;
  int status = 0;
  pid_t got;
  do {
    got = waitpid(pid_, &status, block ? 0 : WNOHANG);
  } while (got < 0 && errno == EINTR);
  if (got != pid_) return;
  status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::optional<int> SocketCall::WaitExit(double timeout_seconds) {
  const auto start = SteadyClock::now();
  for (;;) {
    Reap(false);
    const double remaining = timeout_seconds - SecondsSince(start);
    if (!running() || remaining <= 0) break;
    const double slice = std::min(remaining, 0.005);
    if (ReadOnce(slice) == Read::kEnded) poll(nullptr, 0, Milliseconds(slice));
  }
  if (!running()) {
    while (ReadOnce(0) == Read::kData) {
    }
  }
  return status_;
}

}  // namespace support
