// The server under test.
#include "support/server_process.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <stdexcept>

namespace support {
namespace {

constexpr char kLoopbackLimits[] =
    "max_logins_per_address = 1000\nmax_calls_per_address = 999\n"
    "registrations_per_hour = 10000\n";

}  // namespace

ServerProcess::ServerProcess(std::string_view settings, std::string binary) {
  // Every caller of a test comes from the loopback: the limits of one address are generous
  // unless the test's own settings (after them) say otherwise.
  const std::string config = "telnet = 127.0.0.1:0\ngame_folder = " + game_folder().string() +
                             "\ndata_folder = " + data_folder().string() +
                             "\nnode_folder = " + node_folder().string() +
                             "\nbundled_data = " BRAWLTON_SOURCE_DIR "/data\n" + kLoopbackLimits +
                             std::string(settings) + "\n";
  folder_.WriteFile("server.cfg", config);
  log_reader_ = open(folder_.PathOf("server.log").c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0600);
  if (log_reader_ < 0) throw std::runtime_error("server.log");
  Launch(std::move(binary));
}

void ServerProcess::Restart() {
  child_->WaitExit(10);
  Launch(binary_);
}

void ServerProcess::Launch(std::string binary) {
  binary_ = binary;
  const int log_writer =
      open(folder_.PathOf("server.log").c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  if (log_writer < 0) throw std::runtime_error("server.log");
  ChildLaunch launch;
  launch.folder = folder_.path();
  launch.argv = {binary, "--config", config_file().string()};
  launch.line_fd = log_writer;
  launch.line_number = 2;
  child_ = std::make_unique<ChildOnDescriptor>(launch, -1, log_writer,
                                               [](std::string_view) { return std::string(); });
}

void ServerProcess::ReadLog() {
  char buffer[16384];
  for (;;) {
    const ssize_t n = read(log_reader_, buffer, sizeof buffer);
    if (n > 0) {
      log_.append(buffer, static_cast<std::size_t>(n));
    } else if (n == 0 || errno != EINTR) {
      return;
    }
  }
}

ServerProcess::~ServerProcess() {
  if (child_->running()) {
    child_->Signal(SIGTERM);
    child_->WaitExit(10);  // the child's own destructor kills it after that
  }
  close(log_reader_);
}

const std::string& ServerProcess::log() {
  ReadLog();
  return log_;
}

bool ServerProcess::WaitForLog(std::string_view text, double timeout_seconds, std::size_t from) {
  const double until = MonotonicNow() + timeout_seconds;
  for (;;) {
    ReadLog();
    if (log_.size() > from && log_.find(text, from) != std::string::npos) return true;
    if (MonotonicNow() >= until) return false;
    usleep(5000);
  }
}

int ServerProcess::Port(std::string_view protocol, double timeout_seconds) {
  const std::string marker = "listening for " + std::string(protocol) + " on 127.0.0.1:";
  if (!WaitForLog(marker, timeout_seconds)) return 0;
  return std::stoi(log_.substr(log_.rfind(marker) + marker.size()));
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

bool ConnectLoopback(int fd, const std::string& from, int port) {
  sockaddr_in local{};
  local.sin_family = AF_INET;
  inet_pton(AF_INET, from.c_str(), &local.sin_addr);
  sockaddr_in remote{};
  remote.sin_family = AF_INET;
  remote.sin_port = htons(static_cast<std::uint16_t>(port));
  inet_pton(AF_INET, "127.0.0.1", &remote.sin_addr);
  return bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) == 0 &&
         connect(fd, reinterpret_cast<sockaddr*>(&remote), sizeof remote) == 0;
}

int ConnectFrom(const char* from, int port) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0 || !ConnectLoopback(fd, from, port)) ADD_FAILURE() << "no connection from " << from;
  return fd;
}

void ServerProcess::Signal(int signal_number) { child_->Signal(signal_number); }

std::optional<int> ServerProcess::WaitExit(double timeout_seconds) {
  return child_->WaitExit(timeout_seconds);
}

}  // namespace support
