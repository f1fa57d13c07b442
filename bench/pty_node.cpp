// Starting a door on a pseudo-terminal, the non-blocking reads of its master with the immediate
// answer to the ANSI query, the script, and the reaping with the child's resource use.
#include "pty_node.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cmath>
#include <stdexcept>

namespace bench {
namespace {

constexpr std::string_view kQuery = "\x1b[6n";
constexpr std::string_view kQueryAnswer = "\x1b[1;1R";

[[noreturn]] void Fail(const std::string& what) {
  throw std::runtime_error(what + ": " + strerror(errno));
}

int Milliseconds(double seconds) {
  return seconds <= 0 ? 0 : static_cast<int>(std::ceil(seconds * 1000.0));
}

// In the child between fork and exec: async-signal-safe calls only.
[[noreturn]] void StartChild(const char* slave_name, const char* folder, char* const argv[],
                             int report) {
  auto fail = [report] {
    int error = errno;
    (void)!write(report, &error, sizeof error);
    _exit(127);
  };
  for (int sig : {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGPIPE, SIGCHLD}) signal(sig, SIG_DFL);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  if (setsid() < 0) fail();
  int slave = open(slave_name, O_RDWR);
  if (slave < 0) fail();
  if (ioctl(slave, TIOCSCTTY, 0) < 0) fail();
  for (int fd = 0; fd <= 2; ++fd) {
    if (dup2(slave, fd) < 0) fail();
  }
  if (slave > 2) close(slave);
  if (chdir(folder) < 0) fail();
  execv(argv[0], argv);
  fail();
  _exit(127);
}

void WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(n));
    } else if (n < 0 && errno == EAGAIN) {
      pollfd out{fd, POLLOUT, 0};
      poll(&out, 1, 100);
    } else if (!(n < 0 && errno == EINTR)) {
      return;
    }
  }
}

}  // namespace

double Now() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

PtyNode::PtyNode(const NodeOptions& options) {
  master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master_ < 0) Fail("posix_openpt");
  if (grantpt(master_) < 0 || unlockpt(master_) < 0) Fail("grantpt/unlockpt");
  const std::string slave_name = ptsname(master_);
  int slave = open(slave_name.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (slave < 0) Fail("open " + slave_name);
  // Cooked, as a standard-I/O BBS hands the line over.
  termios mode{};
  if (tcgetattr(slave, &mode) < 0) Fail("tcgetattr");
  mode.c_iflag |= ICRNL;
  mode.c_oflag |= OPOST | ONLCR;
  mode.c_lflag |= ICANON | ECHO | ECHOE | ISIG;
  if (tcsetattr(slave, TCSANOW, &mode) < 0) Fail("tcsetattr");
  winsize size{};
  size.ws_row = 24;
  size.ws_col = 80;
  ioctl(master_, TIOCSWINSZ, &size);

  std::vector<std::string> words = {options.binary};
  words.insert(words.end(), options.args.begin(), options.args.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  const std::string directory = options.folder.string();

  int report[2];
  if (pipe2(report, O_CLOEXEC) < 0) Fail("pipe2");
  started_at_ = Now();
  pid_ = fork();
  if (pid_ < 0) Fail("fork");
  if (pid_ == 0) StartChild(slave_name.c_str(), directory.c_str(), argv.data(), report[1]);
  close(report[1]);
  int child_error = 0;
  ssize_t got;
  do {
    got = read(report[0], &child_error, sizeof child_error);
  } while (got < 0 && errno == EINTR);
  close(report[0]);
  // The child holds the slave now; the master reports the end once the child lets go of it.
  close(slave);
  if (got > 0) {
    WaitExit(1);
    errno = child_error;
    Fail("starting " + options.binary);
  }
  fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
}

PtyNode::~PtyNode() {
  if (running() && pid_ > 0) {
    kill(pid_, SIGKILL);
    int status = 0;
    waitpid(pid_, &status, 0);
  }
  if (master_ >= 0) close(master_);
}

bool PtyNode::Pump() {
  if (output_ended_) return false;
  char buffer[16384];
  for (;;) {
    ssize_t n = read(master_, buffer, sizeof buffer);
    if (n > 0) {
      if (!first_byte_at_) first_byte_at_ = Now();
      received_.append(buffer, static_cast<std::size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) break;
    output_ended_ = true;  // 0 or EIO: the child has closed its terminal
    break;
  }
  for (;;) {
    std::size_t at = received_.find(kQuery, query_scan_);
    if (at == std::string::npos) {
      query_scan_ = received_.size() >= kQuery.size() ? received_.size() - kQuery.size() + 1 : 0;
      break;
    }
    if (!query_at_) query_at_ = Now();
    query_scan_ = at + kQuery.size();
    if (!output_ended_) WriteAll(master_, kQueryAnswer);
  }
  Advance();
  return !output_ended_;
}

void PtyNode::Advance() {
  while (next_step_ < steps_.size() && Arrived(steps_[next_step_].text)) {
    Type(steps_[next_step_].typed);
    ++next_step_;
  }
}

bool PtyNode::WaitFor(std::string_view text, double timeout) {
  const double end = Now() + timeout;
  for (;;) {
    if (Arrived(text)) return true;
    double left = end - Now();
    if (left <= 0 || output_ended_) return false;
    pollfd in{master_, POLLIN, 0};
    poll(&in, 1, Milliseconds(left));
    Pump();
  }
}

void PtyNode::Drain(double seconds) {
  const double end = Now() + seconds;
  for (double left = seconds; left > 0 && !output_ended_; left = end - Now()) {
    pollfd in{master_, POLLIN, 0};
    poll(&in, 1, Milliseconds(left));
    Pump();
  }
}

void PtyNode::Type(std::string_view bytes) {
  typed_mark_ = received_.size();
  if (!output_ended_) WriteAll(master_, bytes);
}

bool PtyNode::Arrived(std::string_view text) const {
  return received_.find(text, typed_mark_) != std::string::npos;
}

std::string_view PtyNode::SinceTyped() const {
  return std::string_view(received_).substr(typed_mark_);
}

void PtyNode::SetScript(std::vector<ScriptStep> steps) {
  steps_ = std::move(steps);
  next_step_ = 0;
}

std::string PtyNode::PendingStep() const {
  return ScriptDone() ? std::string() : steps_[next_step_].text;
}

std::optional<int> PtyNode::TryReap() {
  if (!running()) return status_;
  int status = 0;
  pid_t got;
  do {
    got = wait4(pid_, &status, WNOHANG, &usage_);
  } while (got < 0 && errno == EINTR);
  if (got == pid_) {
    status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    ended_at_ = Now();
  }
  return status_;
}

std::optional<int> PtyNode::WaitExit(double timeout) {
  const double end = Now() + timeout;
  for (;;) {
    if (TryReap()) break;
    double left = end - Now();
    if (left <= 0) break;
    if (output_ended_) {
      poll(nullptr, 0, std::min(5, Milliseconds(left)));
    } else {
      pollfd in{master_, POLLIN, 0};
      poll(&in, 1, std::min(5, Milliseconds(left)));
      Pump();
    }
  }
  return status_;
}

void PtyNode::Kill(int signal_number) {
  if (running()) kill(pid_, signal_number);
}

}  // namespace bench
