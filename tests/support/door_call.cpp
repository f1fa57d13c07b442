// DoorCall on either line kind of ProgramCall, and the sysop's console terminal.
#include "support/door_call.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <stdexcept>

#include "platform/real/pty_master.h"
#include "support/play_folder.h"
#include "support/program_call.h"

namespace support {
namespace {

// The config name is only the default: arguments given by a test replace it, so they must name it
// themselves if the door needs it.
std::vector<std::string> ArgsOf(const DoorCallOptions& options) {
  if (options.args.empty()) return {kConfigName};
  return options.args;
}

std::unique_ptr<ProgramCall> StartCall(const std::filesystem::path& folder,
                                       const DoorCallOptions& options) {
  if (options.line == LineKind::kSocket) {
    SocketOptions socket;
    socket.args = ArgsOf(options);
    socket.env = options.env;
    socket.buffer_bytes = options.socket_buffer_bytes;
    socket.descriptor = options.socket_descriptor;
    socket.unix_socket = options.unix_socket;
    socket.binary = options.binary;
    return std::make_unique<ProgramCall>(folder, socket);
  }
  PtyOptions pty;
  pty.args = ArgsOf(options);
  pty.env = options.env;
  pty.binary = options.binary;
  return std::make_unique<ProgramCall>(folder, pty);
}

// DoorCall over either line.
class LineDoorCall : public DoorCall {
 public:
  LineDoorCall(const std::filesystem::path& folder, const DoorCallOptions& options)
      : call_(StartCall(folder, options)) {}

  bool WaitFor(std::string_view text, double timeout_seconds) override {
    return call_->WaitFor(text, timeout_seconds);
  }
  void Drain(double seconds) override { call_->Drain(seconds); }
  // The ways of vanishing the line's kind offers; the other kind's are a fault of the test.
  void Vanish(support::Vanish how) override {
    if (how == Vanish::kSighup) {
      call_->Signal(SIGHUP);
    } else if (how == Vanish::kSigterm) {
      call_->Signal(SIGTERM);
    } else if ((how == Vanish::kSocketReset || how == Vanish::kSocketClosed) !=
               call_->on_socket()) {
      throw std::logic_error("this line cannot " + VanishName(how));
    } else if (how == Vanish::kSocketReset) {
      call_->Reset();
    } else {
      call_->HangUp();
    }
  }
  void Signal(int signal_number) override { call_->Signal(signal_number); }
  std::optional<int> WaitExit(double timeout_seconds) override {
    return call_->WaitExit(timeout_seconds);
  }
  CallerScreen& screen() override { return call_->screen(); }
  const std::string& received() const override { return call_->received(); }
  pid_t pid() const override { return call_->pid(); }
  ChildOnDescriptor& child() override { return call_->child(); }
  long long BytesSent() override { return call_->BytesSent(); }

 protected:
  void Send(std::string_view bytes) override { call_->Type(bytes); }

 private:
  std::unique_ptr<ProgramCall> call_;
};

}  // namespace

// The two signals are listed under the pty, though LineDoorCall accepts them on a socket too.
LineKind LineOf(Vanish how) {
  return how == Vanish::kSocketReset || how == Vanish::kSocketClosed ? LineKind::kSocket
                                                                     : LineKind::kPty;
}

std::string VanishName(Vanish how) {
  switch (how) {
    case Vanish::kPtyClosed:
      return "PtyClosed";
    case Vanish::kSighup:
      return "Sighup";
    case Vanish::kSigterm:
      return "Sigterm";
    case Vanish::kSocketReset:
      return "SocketReset";
    case Vanish::kSocketClosed:
      return "SocketClosed";
  }
  // Reached only by a value outside the enumeration.
  return "Unknown";
}

std::unique_ptr<DoorCall> DoorCall::Start(const std::filesystem::path& folder,
                                          const DoorCallOptions& options) {
  return std::make_unique<LineDoorCall>(folder, options);
}

void DoorCall::Type(std::string_view bytes) {
  // Cells drawn after the harness's own mark of the typing are later than this one.
  mark_ = screen().Mark();
  Send(bytes);
}

// When several texts are on the screen the lowest index wins, so the order of `texts` is a
// priority. The screen is searched before the clock is checked, so a zero timeout still gets one
// look.
std::optional<std::size_t> DoorCall::WaitForAny(const std::vector<std::string>& texts,
                                                double timeout_seconds) {
  const auto start = SteadyClock::now();
  for (;;) {
    for (std::size_t i = 0; i < texts.size(); ++i) {
      if (screen().Find(texts[i], mark_)) return i;
    }
    if (SecondsSince(start) >= timeout_seconds) return std::nullopt;
    // Short reads keep the screen moving between searches; the wait can overrun its limit by about
    // one of them.
    Drain(0.01);
  }
}

ConsolePty::ConsolePty() {
  platform::real::PtyMaster opened = platform::real::OpenPtyMaster();
  master_ = opened.master;
  slave_name_ = opened.slave_name;
  // The slave stays open here so that the master does not see a hangup when the door closes its
  // own copy. O_NOCTTY keeps the terminal from becoming the test's controlling one, and O_CLOEXEC
  // keeps this copy out of started children.
  slave_ = open(slave_name_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (slave_ < 0) throw std::runtime_error("console pty slave: " + std::string(strerror(errno)));
  // Drain's inner loop reads until nothing is left, and would block there on a blocking master.
  fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
  screen_.answers_ansi = false;
}

ConsolePty::~ConsolePty() {
  if (slave_ >= 0) close(slave_);
  if (master_ >= 0) close(master_);
}

// Uses up the whole time even when output comes early. `remaining` is taken before the poll, so a
// call with 0 still makes one pass.
void ConsolePty::Drain(double seconds) {
  const auto start = SteadyClock::now();
  for (;;) {
    const double remaining = seconds - SecondsSince(start);
    pollfd fd{master_, POLLIN, 0};
    if (poll(&fd, 1, PollMilliseconds(remaining)) > 0) {
      char buffer[4096];
      ssize_t n;
      while ((n = read(master_, buffer, sizeof buffer)) > 0) {
        screen_.Feed(std::string_view(buffer, static_cast<std::size_t>(n)));
      }
    }
    if (remaining <= 0) return;
  }
}

// Searches without a mark, unlike DoorCall::WaitForAny, so text that was already on the console
// before the last typing also counts.
bool ConsolePty::WaitFor(std::string_view text, double timeout_seconds) {
  const auto start = SteadyClock::now();
  while (!screen_.Find(text)) {
    if (SecondsSince(start) >= timeout_seconds) return false;
    Drain(0.01);
  }
  return true;
}

// A short write goes on from the first unsent byte, and an interrupted call or a full line is
// tried again at once. Any other error drops the rest without a report.
void ConsolePty::Type(std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = write(master_, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(n));
    } else if (!(n < 0 && (errno == EINTR || errno == EAGAIN))) {
      return;
    }
  }
}

}  // namespace support
