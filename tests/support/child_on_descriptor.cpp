// Starting a child on its line between fork and exec, the non-blocking reads and writes of the
// parent's end, and reaping with the child's resource use.
#include "support/child_on_descriptor.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <stdexcept>
#include <string_view>

extern char** environ;

namespace support {
namespace {

[[noreturn]] void Fail(const std::string& what) {
  throw std::runtime_error(what + ": " + strerror(errno));
}

struct Exec {
  const char* folder;
  char* const* argv;
  char* const* envp;
  const char* terminal;  // nullptr: a descriptor line
  int line_fd;
  int line_number;
};

// In the child, between fork and exec: async-signal-safe calls only. A failure is reported
// through `report` (the errno value) and ends the child.
[[noreturn]] void StartChild(const Exec& exec, int report) {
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
  if (exec.terminal != nullptr) {
    // A descriptor inherited beside the terminal goes to its number first, so that the
    // terminal's own descriptor cannot take that number.
    if (exec.line_number >= 0) {
      if (exec.line_fd != exec.line_number) {
        if (dup2(exec.line_fd, exec.line_number) < 0) fail();
        close(exec.line_fd);
      }
      if (fcntl(exec.line_number, F_SETFD, 0) < 0) fail();  // kept across exec
    }
    int slave = open(exec.terminal, O_RDWR);  // the first terminal a session leader opens...
    if (slave < 0) fail();
    if (ioctl(slave, TIOCSCTTY, 0) < 0) fail();  // ...is its controlling terminal; say so anyway
    for (int fd = 0; fd <= 2; ++fd) {
      if (dup2(slave, fd) < 0) fail();
    }
    if (slave > 2) close(slave);
  } else {
    int null = open("/dev/null", O_RDWR);
    if (null < 0) fail();
    const int line = exec.line_fd;
    if (exec.line_number < 0) {
      if (dup2(line, 0) < 0 || dup2(line, 1) < 0 || dup2(null, 2) < 0) fail();
      if (line > 2) close(line);
    } else {
      if (dup2(null, 0) < 0 || dup2(null, 1) < 0 || dup2(null, 2) < 0) fail();
      if (line != exec.line_number) {
        if (dup2(line, exec.line_number) < 0) fail();
        close(line);
      }
      if (fcntl(exec.line_number, F_SETFD, 0) < 0) fail();  // kept across exec
    }
    if (null > 2 && null != exec.line_number) close(null);
  }
  if (chdir(exec.folder) < 0) fail();
  execve(exec.argv[0], exec.argv, exec.envp);
  fail();
  _exit(127);
}

}  // namespace

double MonotonicNow() {
  return std::chrono::duration<double>(SteadyClock::now().time_since_epoch()).count();
}

ChildOnDescriptor::ChildOnDescriptor(const ChildLaunch& launch, int end, int held, Sink sink)
    : sink_(std::move(sink)), end_(end) {
  std::vector<std::string> words = launch.argv;
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  std::vector<std::string> env_words = launch.env;
  std::vector<char*> envp;
  // A name given replaces the parent's value: getenv() would find the parent's first.
  auto given = [&](std::string_view entry) {
    std::string_view name = entry.substr(0, entry.find('='));
    for (const std::string& word : env_words) {
      if (word.size() > name.size() && word.compare(0, name.size(), name) == 0 &&
          word[name.size()] == '=') {
        return true;
      }
    }
    return false;
  };
  for (char** entry = environ; *entry != nullptr; ++entry) {
    if (!given(*entry)) envp.push_back(*entry);
  }
  for (std::string& word : env_words) envp.push_back(word.data());
  envp.push_back(nullptr);
  const std::string folder = launch.folder.string();
  const Exec exec{folder.c_str(), argv.data(),
                  envp.data(),    launch.terminal.empty() ? nullptr : launch.terminal.c_str(),
                  launch.line_fd, launch.line_number};

  // The child reports a failed start through this pipe; exec closes it, which says "started".
  int report[2];
  if (pipe2(report, O_CLOEXEC) < 0) Fail("pipe2");
  started_at_ = MonotonicNow();
  pid_ = fork();
  if (pid_ < 0) Fail("fork");
  if (pid_ == 0) StartChild(exec, report[1]);
  close(report[1]);
  int child_error = 0;
  ssize_t got;
  do {
    got = read(report[0], &child_error, sizeof child_error);
  } while (got < 0 && errno == EINTR);
  close(report[0]);
  // Only now, with the child holding its line, may the parent let go of its copy.
  if (held >= 0) close(held);
  if (got > 0) {
    int status = 0;
    waitpid(pid_, &status, 0);
    status_ = 127;
    errno = child_error;
    Fail("starting " + launch.argv.front());
  }
  fcntl(end_, F_SETFL, fcntl(end_, F_GETFL) | O_NONBLOCK);
  struct stat info {};
  socket_ = fstat(end_, &info) == 0 && S_ISSOCK(info.st_mode);
}

ChildOnDescriptor::~ChildOnDescriptor() {
  if (running() && pid_ > 0) {
    kill(pid_, SIGKILL);
    int status = 0;
    pid_t got;
    do {
      got = waitpid(pid_, &status, 0);
    } while (got < 0 && errno == EINTR);
  }
  if (end_ >= 0) close(end_);
}

ReadOnce ChildOnDescriptor::Read(double seconds) {
  if (end_ < 0 || output_ended_) return ReadOnce::kEnded;
  pollfd fd{end_, POLLIN, 0};
  if (poll(&fd, 1, PollMilliseconds(seconds)) <= 0) return ReadOnce::kNothing;
  ReadOnce result = ReadOnce::kNothing;
  std::string answer;
  char buffer[16384];
  for (;;) {
    ssize_t n = read(end_, buffer, sizeof buffer);
    if (n > 0) {
      answer += sink_(std::string_view(buffer, static_cast<std::size_t>(n)));
      result = ReadOnce::kData;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) break;
    output_ended_ = true;  // 0, EIO or a reset: the child's end is closed
    break;
  }
  if (!answer.empty()) Write(answer);
  return result == ReadOnce::kNothing && output_ended_ ? ReadOnce::kEnded : result;
}

bool ChildOnDescriptor::ReadUntil(const std::function<bool()>& found, double timeout_seconds) {
  return support::ReadUntil(
      found, [this](double left) { return Read(left); }, timeout_seconds, last_elapsed_);
}

void ChildOnDescriptor::ReadFor(double seconds) {
  support::ReadFor([this](double left) { return Read(left); }, seconds, last_elapsed_);
}

void ChildOnDescriptor::Write(std::string_view bytes, bool read_meanwhile) {
  while (end_ >= 0 && !bytes.empty()) {
    // A socket's peer gone is EPIPE, never SIGPIPE to the test.
    ssize_t n = socket_ ? send(end_, bytes.data(), bytes.size(), MSG_NOSIGNAL)
                        : write(end_, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(n));
    } else if (n < 0 && errno == EAGAIN) {
      // No room: the child may itself wait for its output to be read (it echoes what is
      // typed), so its output is read meanwhile, or a long typing stalls both sides.
      pollfd fd{end_, static_cast<short>(POLLOUT | (read_meanwhile ? POLLIN : 0)), 0};
      if (poll(&fd, 1, 100) > 0 && (fd.revents & POLLIN) != 0) Read(0);
    } else if (!(n < 0 && errno == EINTR)) {
      return;  // the line is gone
    }
  }
}

void ChildOnDescriptor::Close(bool reset) {
  if (end_ < 0) return;
  if (reset) {
    linger abort_close{1, 0};
    setsockopt(end_, SOL_SOCKET, SO_LINGER, &abort_close, sizeof abort_close);
  }
  close(end_);
  end_ = -1;
}

void ChildOnDescriptor::Signal(int signal_number) {
  if (running()) kill(pid_, signal_number);
}

std::optional<int> ChildOnDescriptor::TryReap() {
  if (!running()) return status_;
  int status = 0;
  pid_t got;
  do {
    got = wait4(pid_, &status, WNOHANG, &usage_);
  } while (got < 0 && errno == EINTR);
  if (got == pid_) {
    status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    ended_at_ = MonotonicNow();
  }
  return status_;
}

std::optional<int> ChildOnDescriptor::WaitExit(double timeout_seconds) {
  const auto start = SteadyClock::now();
  for (;;) {
    TryReap();
    const double remaining = timeout_seconds - SecondsSince(start);
    if (!running() || remaining <= 0) break;
    // Read while the child may still write; once its output has ended, nap briefly.
    const double slice = std::min(remaining, 0.005);
    if (Read(slice) == ReadOnce::kEnded) poll(nullptr, 0, PollMilliseconds(slice));
  }
  // What the child wrote just before it ended.
  if (!running()) {
    while (Read(0) == ReadOnce::kData) {
    }
  }
  last_elapsed_ = SecondsSince(start);
  return status_;
}

}  // namespace support
