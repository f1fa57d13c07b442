// A pseudo-terminal set up as a BBS hands it over, the child on its slave, and the caller's
// screen fed from the master.
#include "support/pty_call.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <stdexcept>

#include "platform/real/pty_master.h"

namespace support {
namespace {

[[noreturn]] void Fail(const std::string& what) {
  throw std::runtime_error(what + ": " + strerror(errno));
}

}  // namespace

CallerPty OpenCallerPty(bool cooked, int rows, int cols) {
  CallerPty pty;
  platform::real::PtyMaster opened = platform::real::OpenPtyMaster();
  pty.master = opened.master;
  pty.slave_name = opened.slave_name;
  // The terminal as the BBS hands it over, set before the child can look at it.
  pty.slave = open(pty.slave_name.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (pty.slave < 0) Fail("open " + pty.slave_name);
  termios mode{};
  if (tcgetattr(pty.slave, &mode) < 0) Fail("tcgetattr");
  if (cooked) {
    mode.c_iflag |= ICRNL;
    mode.c_oflag |= OPOST | ONLCR;
    mode.c_lflag |= ICANON | ECHO | ECHOE | ISIG;
  } else {
    cfmakeraw(&mode);
  }
  if (tcsetattr(pty.slave, TCSANOW, &mode) < 0) Fail("tcsetattr");
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(cols);
  if (ioctl(pty.master, TIOCSWINSZ, &size) < 0) Fail("TIOCSWINSZ");
  return pty;
}

PtyCall::PtyCall(const std::filesystem::path& folder, PtyOptions options) {
  const int rows = options.rows > 0 ? options.rows : (options.local_terminal ? 25 : 24);
  screen_ = std::make_unique<CallerScreen>(
      rows, options.cols,
      options.local_terminal ? CallerScreen::Input::kUtf8 : CallerScreen::Input::kCp437);
  screen_->answers_ansi = options.answers_ansi;

  auto [master, slave, slave_name] = OpenCallerPty(options.cooked, rows, options.cols);
  if (options.console_named) options.env.push_back("BRAWLTON_CONSOLE=" + slave_name);
  ChildLaunch launch{.folder = folder,
                     .argv = {options.binary},
                     .env = options.env,
                     .terminal = slave_name,
                     .line_fd = options.inherited_fd,
                     .line_number = options.inherited_number};
  launch.argv.insert(launch.argv.end(), options.args.begin(), options.args.end());
  // The slave held until the child has it: the master then reports the end of output when
  // the child's last descriptor of the terminal closes.
  child_ = std::make_unique<ChildOnDescriptor>(launch, master, slave, [this](std::string_view bytes) {
    received_.append(bytes);
    screen_->Feed(bytes);
    // The terminal's own answer (to the cursor-position request) is no typing of the test's.
    return screen_->TakeReply();
  });
}

PtyCall::~PtyCall() = default;

bool PtyCall::WaitFor(std::string_view text, double timeout_seconds) {
  return child_->ReadUntil([&] { return screen_->Find(text, typed_mark_).has_value(); },
                           timeout_seconds);
}

void PtyCall::Drain(double seconds) { child_->ReadFor(seconds); }

void PtyCall::Type(std::string_view bytes) {
  typed_mark_ = screen_->Mark();
  child_->Write(bytes);
}

void PtyCall::HangUp() { child_->Close(); }

void PtyCall::Signal(int signal_number) { child_->Signal(signal_number); }

std::optional<int> PtyCall::WaitExit(double timeout_seconds) {
  return child_->WaitExit(timeout_seconds);
}

}  // namespace support
