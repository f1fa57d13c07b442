// Wiring of the real back-ends, and the move of the local screen once the call kind is known.
#include "app/real_machine.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "door/vantry/error_numbers.h"
#include "door/vantry/files.h"
#include "door/vantry/kit.h"
#include "platform/real/telnet_line.h"

namespace app {
namespace {

// Location number of the error log for a line that cannot be had.
constexpr std::int16_t kLineLocation = 1110;

void RequireOpen(int fd) {
  if (fd < 0 || fcntl(fd, F_GETFD) < 0)
    throw door::RuntimeFault{door::kBadFileNumber, kLineLocation};
}

// A caller's line is a terminal (a pseudo-terminal or a serial line), a socket or a pipe.
// Anything else, such as the /dev/null a BBS hands a door whose caller it put elsewhere, would
// read as a caller who hung up at once: a setup fault for the sysop to find in the error log.
void RequireCallersLine(int fd) {
  struct stat status {};
  if (fstat(fd, &status) == 0 &&
      (S_ISSOCK(status.st_mode) || S_ISFIFO(status.st_mode) || isatty(fd) == 1)) {
    return;
  }
  throw door::RuntimeFault{door::kDeviceUnavailable, kLineLocation};
}

bool UsesStdio(const LineChoice& line) {
  return line.kind == LineChoice::Kind::kStdio || line.fd == STDIN_FILENO ||
         line.fd == STDOUT_FILENO;
}

// Both descriptors reach the same terminal, socket or file.
bool SameFile(int a, int b) {
  struct stat first {};
  struct stat second {};
  if (fstat(a, &first) != 0 || fstat(b, &second) != 0) return false;
  if (S_ISCHR(first.st_mode) && S_ISCHR(second.st_mode)) return first.st_rdev == second.st_rdev;
  return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

}  // namespace

RealMachine::RealMachine()
    : line_(std::make_unique<platform::real::StreamLine>(STDIN_FILENO, STDOUT_FILENO)) {
  if (isatty(STDIN_FILENO) && isatty(STDOUT_FILENO)) {
    // Until the drop file is read this may be a BBS caller's line: the main screen.
    AttachConsoleTerminal(STDIN_FILENO, false);
  } else {
    keyboard_ = std::make_unique<platform::real::TerminalKeyboard>(-1);
  }
  Rewire();
}

RealMachine::~RealMachine() {
  DetachConsoleTerminal();
  if (named_console_fd_ >= 0) close(named_console_fd_);
  line_.reset();  // the port's settings put back before the device is let go
  if (device_fd_ >= 0) close(device_fd_);
}

void RealMachine::AttachConsoleTerminal(int fd, bool sysops) {
  display_ = std::make_unique<platform::real::TerminalDisplay>(
      fd == STDIN_FILENO ? STDOUT_FILENO : fd, platform::real::LocaleCharset(), sysops);
  keyboard_ = std::make_unique<platform::real::TerminalKeyboard>(fd);
  keyboard_->Open();
  console_.SetDisplay(display_.get());
}

void RealMachine::DetachConsoleTerminal() {
  console_.SetDisplay(nullptr);
  if (display_) display_->Restore();
  if (keyboard_) keyboard_->Close();
  display_.reset();
  keyboard_ = std::make_unique<platform::real::TerminalKeyboard>(-1);
}

void RealMachine::Rewire() {
  dos_ = std::make_unique<platform::real::RealDos>(display_.get(), keyboard_.get());
  waiter_ = std::make_unique<platform::real::PollWaiter>(watched_line_, keyboard_.get());
  waiter_->SetBeforeWait([this] { console_.Flush(); });
}

void RealMachine::TakeLine(const LineChoice& line) {
  using Kind = LineChoice::Kind;
  switch (line.kind) {
    case Kind::kStdio:
      RequireCallersLine(STDIN_FILENO);
      RequireCallersLine(STDOUT_FILENO);
      return;  // the line made at the start
    case Kind::kTelnet:
      RequireOpen(line.fd);
      line_ = std::make_unique<platform::real::TelnetLine>(line.fd);
      return;
    case Kind::kSerialDescriptor:
      RequireOpen(line.fd);
      RequireCallersLine(line.fd);
      line_ = std::make_unique<platform::real::StreamLine>(line.fd, line.fd);
      return;
    case Kind::kSerialDevice:
      // Non-blocking, so that opening a port without carrier does not wait for one.
      device_fd_ = open(line.device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
      if (device_fd_ < 0) {
        throw door::RuntimeFault{door::ErrorNumberFromErrno(errno), kLineLocation};
      }
      line_ = std::make_unique<platform::real::StreamLine>(
          device_fd_, device_fd_, platform::real::StreamLineOptions{.serial_device = true});
      return;
  }
}

void RealMachine::UseCallKind(bool local_call, const LineChoice& line) {
  if (!local_call) {
    TakeLine(line);
    caller_fd_ = UsesStdio(line)                                ? STDIN_FILENO
                 : line.kind == LineChoice::Kind::kSerialDevice ? device_fd_
                                                                : line.fd;
    // The terminal the door was started in is never the sysop's in a remote call: a BBS may
    // hand its door the caller's own terminal there besides the socket it names. Only the
    // terminal the sysop names gets the local screen and gives the sysop's keys.
    DetachConsoleTerminal();
    const char* named = std::getenv("BRAWLTON_CONSOLE");
    if (named != nullptr && *named != '\0') {
      // A console that cannot be opened, or that is the caller's own line, leaves the call
      // headless: stderr may be the caller's line, so there is nowhere to say so.
      named_console_fd_ = open(named, O_RDWR | O_NOCTTY | O_CLOEXEC);
      if (named_console_fd_ >= 0 && IsCallersLine(named_console_fd_)) {
        close(named_console_fd_);
        named_console_fd_ = -1;
      }
      if (named_console_fd_ >= 0) AttachConsoleTerminal(named_console_fd_, true);
    }
    watched_line_ = line_.get();
  }
  // The terminal that keeps the local screen now is the sysop's.
  if (display_) display_->UseAlternateScreen();
  Rewire();
}

bool RealMachine::IsCallersLine(int fd) const {
  if (SameFile(fd, caller_fd_)) return true;
  return caller_fd_ == STDIN_FILENO && SameFile(fd, STDOUT_FILENO);
}

bool RealMachine::SysopReads(int fd) const {
  if (!display_) return false;
  if (caller_fd_ < 0) return true;  // a local call, or one that never got so far
  return !IsCallersLine(fd);
}

platform::Platform RealMachine::io() {
  return platform::Platform{&clock_,         line_.get(), &console_,
                            keyboard_.get(), dos_.get(),  waiter_.get()};
}

}  // namespace app
