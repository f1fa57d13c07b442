// Starting the program on a pseudo-terminal, reading its output into the caller's screen, and
// the bounded real-time waits of the end-to-end tests.
#include "support/pty_call.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <stdexcept>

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

// In the child, between fork and exec: only async-signal-safe calls. A failure is reported
// through `report` (the errno value) and ends the child.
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
  int slave = open(slave_name, O_RDWR);  // the first terminal a session leader opens...
  if (slave < 0) fail();
  if (ioctl(slave, TIOCSCTTY, 0) < 0) fail();  // ...is its controlling terminal; say so anyway
  for (int fd = 0; fd <= 2; ++fd) {
    if (dup2(slave, fd) < 0) fail();
  }
  if (slave > 2) close(slave);
  if (chdir(folder) < 0) fail();
  execv(argv[0], argv);
  fail();
  _exit(127);
}

}  // namespace

PtyCall::PtyCall(const std::filesystem::path& folder, PtyOptions options) {
  const int rows = options.rows > 0 ? options.rows : (options.local_terminal ? 25 : 24);
  screen_ = std::make_unique<CallerScreen>(
      rows, options.cols,
      options.local_terminal ? CallerScreen::Input::kUtf8 : CallerScreen::Input::kCp437);
  screen_->answers_ansi = options.answers_ansi;

  master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master_ < 0) Fail("posix_openpt");
  if (grantpt(master_) < 0 || unlockpt(master_) < 0) Fail("grantpt/unlockpt");
  const std::string slave_name = ptsname(master_);

  // The terminal as the BBS hands it over, set before the child can look at it.
  int slave = open(slave_name.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (slave < 0) Fail("open " + slave_name);
  termios mode{};
  if (tcgetattr(slave, &mode) < 0) Fail("tcgetattr");
  if (options.cooked) {
    mode.c_iflag |= ICRNL;
    mode.c_oflag |= OPOST | ONLCR;
    mode.c_lflag |= ICANON | ECHO | ECHOE | ISIG;
  } else {
    cfmakeraw(&mode);
  }
  if (tcsetattr(slave, TCSANOW, &mode) < 0) Fail("tcsetattr");
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(options.cols);
  if (ioctl(master_, TIOCSWINSZ, &size) < 0) Fail("TIOCSWINSZ");

  std::vector<std::string> words = {options.binary};
  words.insert(words.end(), options.args.begin(), options.args.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  const std::string directory = folder.string();

  // The child reports a failed start through this pipe; exec closes it, which says "started".
  int report[2];
  if (pipe2(report, O_CLOEXEC) < 0) Fail("pipe2");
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
  // Only now, with the child holding the slave, may the parent let go of it: the master then
  // reports end of output when the child's last descriptor of the terminal closes.
  close(slave);
  if (got > 0) {
    Reap(true);
    errno = child_error;
    Fail("starting " + options.binary);
  }
  fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
}

PtyCall::~PtyCall() {
  if (running()) {
    kill(pid_, SIGKILL);
    Reap(true);
  }
  if (master_ >= 0) close(master_);
}

PtyCall::Read PtyCall::ReadOnce(double seconds) {
  if (master_ < 0 || output_ended_) return Read::kEnded;
  pollfd fd{master_, POLLIN, 0};
  if (poll(&fd, 1, Milliseconds(seconds)) <= 0) return Read::kNothing;
  Read result = Read::kNothing;
  char buffer[4096];
  for (;;) {
    ssize_t n = read(master_, buffer, sizeof buffer);
    if (n > 0) {
      std::string_view bytes(buffer, static_cast<std::size_t>(n));
      received_.append(bytes);
      screen_->Feed(bytes);
      result = Read::kData;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) break;
    output_ended_ = true;  // 0 or EIO: every descriptor of the slave is closed
    break;
  }
  // The terminal's own answer (to the cursor-position request) is no typing of the test's.
  std::string reply = screen_->TakeReply();
  if (!reply.empty()) WriteAll(reply);
  return result == Read::kNothing && output_ended_ ? Read::kEnded : result;
}

bool PtyCall::WaitFor(std::string_view text, double timeout_seconds) {
  const auto start = SteadyClock::now();
  bool found = false;
  for (;;) {
    if (screen_->Find(text, typed_mark_)) {
      found = true;
      break;
    }
    const double remaining = timeout_seconds - SecondsSince(start);
    if (remaining <= 0 || ReadOnce(remaining) == Read::kEnded) {
      found = screen_->Find(text, typed_mark_).has_value();
      break;
    }
  }
  last_elapsed_ = SecondsSince(start);
  return found;
}

void PtyCall::Drain(double seconds) {
  const auto start = SteadyClock::now();
  for (double remaining = seconds; remaining > 0; remaining = seconds - SecondsSince(start)) {
    if (ReadOnce(remaining) == Read::kEnded) break;
  }
  last_elapsed_ = SecondsSince(start);
}

void PtyCall::Type(std::string_view bytes) {
  typed_mark_ = screen_->Mark();
  WriteAll(bytes);
}

void PtyCall::WriteAll(std::string_view bytes) {
  if (master_ < 0) return;
  while (!bytes.empty()) {
    ssize_t n = write(master_, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(n));
    } else if (n < 0 && errno == EAGAIN) {
      // No room: the door may itself wait for its output to be read (it echoes what is
      // typed), so the output is read meanwhile, or a long typing stalls both sides.
      pollfd fd{master_, POLLOUT | POLLIN, 0};
      if (poll(&fd, 1, 100) > 0 && (fd.revents & POLLIN) != 0) ReadOnce(0);
    } else if (!(n < 0 && errno == EINTR)) {
      return;  // the terminal is gone
    }
  }
}

void PtyCall::HangUp() {
  if (master_ >= 0) close(master_);
  master_ = -1;
}

void PtyCall::Signal(int signal_number) {
  if (running()) kill(pid_, signal_number);
}

void PtyCall::Reap(bool block) {
  if (!running()) return;
  int status = 0;
  pid_t got;
  do {
    got = waitpid(pid_, &status, block ? 0 : WNOHANG);
  } while (got < 0 && errno == EINTR);
  if (got != pid_) return;
  status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::optional<int> PtyCall::WaitExit(double timeout_seconds) {
  const auto start = SteadyClock::now();
  for (;;) {
    Reap(false);
    const double remaining = timeout_seconds - SecondsSince(start);
    if (!running() || remaining <= 0) break;
    // Read while the child may still write; once its output has ended, nap briefly.
    const double slice = std::min(remaining, 0.005);
    if (ReadOnce(slice) == Read::kEnded) poll(nullptr, 0, Milliseconds(slice));
  }
  // What the child wrote just before it ended.
  if (!running()) {
    while (ReadOnce(0) == Read::kData) {
    }
  }
  last_elapsed_ = SecondsSince(start);
  return status_;
}

}  // namespace support
