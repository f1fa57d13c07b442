// The program's line set up as a BBS hands it over (a pseudo-terminal, or a connected socket
// pair), the child on the door's end, and the caller's screen fed from the other.
#include "support/program_call.h"

#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <fstream>
#include <stdexcept>

#include "platform/real/pty_master.h"

namespace support {
namespace {

[[noreturn]] void Fail(const std::string& what) {
  throw std::runtime_error(what + ": " + strerror(errno));
}

void SetBuffer(int fd, int option, int bytes) {
  if (bytes > 0 && setsockopt(fd, SOL_SOCKET, option, &bytes, sizeof bytes) < 0) {
    Fail("setsockopt");
  }
}

// A connected pair over 127.0.0.1: {the caller's end, the door's end}.
std::pair<int, int> TcpPair(int buffer_bytes) {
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

std::pair<int, int> UnixPair(int buffer_bytes) {
  int ends[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) < 0) Fail("socketpair");
  SetBuffer(ends[0], SO_RCVBUF, buffer_bytes);
  SetBuffer(ends[1], SO_SNDBUF, buffer_bytes);
  return {ends[0], ends[1]};
}

// Bytes the process has handed to write() so far, from /proc/<pid>/io; -1 when unknown.
long long BytesWritten(pid_t pid) {
  std::ifstream io("/proc/" + std::to_string(pid) + "/io");
  std::string key;
  long long value = 0;
  while (io >> key >> value) {
    if (key == "wchar:") return value;
  }
  return -1;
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

ProgramCall::ProgramCall(const std::filesystem::path& folder, PtyOptions options) {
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
  Start(launch, master, slave);
}

ProgramCall::ProgramCall(const std::filesystem::path& folder, SocketOptions options)
    : on_socket_(true) {
  screen_ = std::make_unique<CallerScreen>(24, 80, CallerScreen::Input::kCp437);
  screen_->answers_ansi = options.answers_ansi;
  auto [caller, door] =
      options.unix_socket ? UnixPair(options.buffer_bytes) : TcpPair(options.buffer_bytes);
  ChildLaunch launch{.folder = folder,
                     .argv = {options.binary},
                     .env = options.env,
                     .line_fd = door,
                     .line_number = options.descriptor};
  launch.argv.insert(launch.argv.end(), options.args.begin(), options.args.end());
  Start(launch, caller, door);
}

void ProgramCall::Start(const ChildLaunch& launch, int end, int held) {
  child_ = std::make_unique<ChildOnDescriptor>(launch, end, held, [this](std::string_view bytes) {
    received_.append(bytes);
    screen_->Feed(bytes);
    // The terminal's own answer (to the cursor-position request) is no typing of the test's.
    return screen_->TakeReply();
  });
}

ProgramCall::~ProgramCall() = default;

bool ProgramCall::WaitFor(std::string_view text, double timeout_seconds) {
  return child_->ReadUntil([&] { return screen_->Find(text, typed_mark_).has_value(); },
                           timeout_seconds);
}

void ProgramCall::Drain(double seconds) { child_->ReadFor(seconds); }

void ProgramCall::Type(std::string_view bytes) {
  typed_mark_ = screen_->Mark();
  child_->Write(bytes);
}

void ProgramCall::HangUp() { child_->Close(); }

void ProgramCall::Reset() {
  if (!on_socket_) throw std::logic_error("a terminal cannot be reset");
  child_->Close(true);
}

void ProgramCall::Signal(int signal_number) { child_->Signal(signal_number); }

std::optional<int> ProgramCall::WaitExit(double timeout_seconds) {
  return child_->WaitExit(timeout_seconds);
}

long long ProgramCall::BytesSent() {
  if (!on_socket_) return BytesWritten(pid());
  // What the harness has read, and what waits unread in its end's receive queue.
  int waiting = 0;
  if (ioctl(child_->end(), FIONREAD, &waiting) != 0) return -1;
  return static_cast<long long>(received_.size()) + waiting;
}

}  // namespace support
