// The server under test.
#include "support/server_process.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>

#include "support/bounded_read.h"

namespace support {

ServerProcess::ServerProcess(std::string_view settings, std::string binary) {
  const std::string config = "telnet = 127.0.0.1:0\ngame_folder = " +
                             game_folder().string() + "\ndata_folder = " +
                             data_folder().string() + "\n" + std::string(settings) + "\n";
  folder_.WriteFile("server.cfg", config);
  const std::string config_path = config_file().string();
  int pipe_fds[2];
  if (pipe2(pipe_fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
  pid_ = fork();
  if (pid_ == 0) {
    dup2(pipe_fds[1], 2);
    const int null_fd = open("/dev/null", O_RDWR);
    dup2(null_fd, 0);
    dup2(null_fd, 1);
    if (chdir(folder_.path().c_str()) != 0) _exit(127);
    char* argv[] = {binary.data(), const_cast<char*>("--config"),
                    const_cast<char*>(config_path.c_str()), nullptr};
    execv(argv[0], argv);
    _exit(127);
  }
  close(pipe_fds[1]);
  log_fd_ = pipe_fds[0];
  fcntl(log_fd_, F_SETFL, O_NONBLOCK);
}

ServerProcess::~ServerProcess() {
  if (!status_ && pid_ > 0) {
    kill(pid_, SIGTERM);
    if (!WaitExit(10)) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  if (log_fd_ >= 0) close(log_fd_);
}

void ServerProcess::ReadLog(double seconds) {
  pollfd ready{log_fd_, POLLIN, 0};
  if (poll(&ready, 1, PollMilliseconds(seconds)) <= 0) return;
  char buffer[4096];
  for (ssize_t got; (got = read(log_fd_, buffer, sizeof buffer)) > 0;) {
    log_.append(buffer, static_cast<std::size_t>(got));
  }
}

const std::string& ServerProcess::log() {
  ReadLog(0);
  return log_;
}

bool ServerProcess::WaitForLog(std::string_view text, double timeout_seconds, std::size_t from) {
  const auto start = SteadyClock::now();
  for (;;) {
    if (log_.size() > from && log_.find(text, from) != std::string::npos) return true;
    const double remaining = timeout_seconds - SecondsSince(start);
    if (remaining <= 0) return false;
    ReadLog(std::min(remaining, 0.1));
  }
}

int ServerProcess::Port(std::string_view protocol, double timeout_seconds) {
  const std::string marker = "listening for " + std::string(protocol) + " on 127.0.0.1:";
  if (!WaitForLog(marker, timeout_seconds)) return 0;
  return std::stoi(log_.substr(log_.find(marker) + marker.size()));
}

int ServerProcess::Connect(std::string_view protocol) {
  const int port = Port(protocol);
  if (port == 0) throw std::runtime_error("no listener for " + std::string(protocol));
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (fd < 0 || connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    throw std::runtime_error("connect");
  }
  return fd;
}

void ServerProcess::Signal(int signal_number) {
  if (!status_) kill(pid_, signal_number);
}

std::optional<int> ServerProcess::WaitExit(double timeout_seconds) {
  const auto start = SteadyClock::now();
  while (!status_) {
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      break;
    }
    if (SecondsSince(start) > timeout_seconds) return std::nullopt;
    ReadLog(0.02);
  }
  return status_;
}

}  // namespace support
