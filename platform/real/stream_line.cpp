// The stream line: an input buffer filled by non-blocking reads, complete writes, and the
// carrier watch over the descriptors and the hang-up signals.
#include "platform/real/stream_line.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>

#include "platform/real/real_clock.h"
#include "platform/real/signals.h"
#include "platform/real/terminal_mode.h"

namespace platform::real {
namespace {

// A modem line: a real serial port that honours DCD. Pseudo-terminals and sockets have no
// modem signals.
bool HasModemSignals(int fd) {
  struct termios settings {};
  if (tcgetattr(fd, &settings) != 0 || (settings.c_cflag & CLOCAL) != 0) return false;
  int status = 0;
  return ioctl(fd, TIOCMGET, &status) == 0;
}

bool DcdLow(int fd) {
  int status = 0;
  return ioctl(fd, TIOCMGET, &status) == 0 && (status & TIOCM_CD) == 0;
}

// Modem control on: the line's raw mode leaves CLOCAL as found, a serial device wants DCD.
void WatchCarrier(int fd) {
  struct termios settings {};
  if (tcgetattr(fd, &settings) != 0) return;
  settings.c_cflag &= ~static_cast<tcflag_t>(CLOCAL);
  tcsetattr(fd, TCSANOW, &settings);
}

// How many reads of nothing but protocol one look at the line may take before it says that
// nothing waits; the bytes the caller typed behind a burst of negotiation are found at once.
constexpr int kProtocolReads = 64;

}  // namespace

StreamLine::StreamLine(int input_fd, int output_fd, StreamLineOptions options)
    : input_fd_(input_fd), output_fd_(output_fd), options_(options) {}

StreamLine::~StreamLine() {
  Close();
  CloseLineFd(input_);
  CloseLineFd(output_);
}

void StreamLine::Reach() {
  if (reached_) return;
  reached_ = true;
  struct stat in {
  }, out{};
  const bool same =
      input_fd_ == output_fd_ ||
      (fstat(input_fd_, &in) == 0 && fstat(output_fd_, &out) == 0 && in.st_dev == out.st_dev &&
       in.st_ino == out.st_ino && in.st_rdev == out.st_rdev);
  if (same) {
    input_ = OpenLineFd(input_fd_, O_RDWR);
    output_ = input_;
    output_.own = false;  // closed once, as the input
  } else {
    input_ = OpenLineFd(input_fd_, O_RDONLY);
    output_ = OpenLineFd(output_fd_, O_WRONLY);
  }
}

void StreamLine::Open() {
  if (open_) return;
  open_ = true;
  refreshing_ = false;
  Reach();
  // Back from a port refresh the terminal is still as the line set it.
  if (raw_) return;
  raw_ = EnterRawMode(input_fd_, RawMode::kLine);
  if (raw_ && options_.serial_device) WatchCarrier(input_fd_);
  modem_ = raw_ && HasModemSignals(input_fd_);
  // A terminal's read of nothing is 0 bytes only in raw mode.
  input_.terminal = raw_;
}

void StreamLine::Close() {
  // The call's last bytes reach the caller before the door lets the line go.
  if (open_ && !lost_) WaitUntilTaken(output_, kDrainSeconds);
  open_ = refreshing_ = false;
  if (raw_) LeaveRawMode(input_fd_);
  raw_ = false;
  input_.terminal = false;
}

void StreamLine::CloseForRefresh() {
  if (!open_) return;
  open_ = false;
  refreshing_ = true;
}

void StreamLine::Purge() {
  head_ = tail_ = 0;
  if (!open_ || lost_) return;
  if (raw_) {
    tcflush(input_fd_, TCIFLUSH);
    return;
  }
  // A socket or pipe: read away what has arrived, within the buffer's bounds each time.
  for (int rounds = 0; rounds < 64 && !lost_; ++rounds) {
    Fill();
    if (!Buffered()) break;
    head_ = tail_ = 0;
  }
}

void StreamLine::Fill() {
  if (Buffered() || !open_ || lost_) return;
  head_ = tail_ = 0;
  for (int reads = 0; reads < kProtocolReads && !lost_; ++reads) {
    std::size_t got = 0;
    IoResult result = ReadSome(input_, buffer_.data(), buffer_.size(), &got);
    if (result == IoResult::kClosed) Lose();
    if (got == 0) break;
    // New bytes: time has moved on, and the carrier is looked at again before they count.
    NoteWakeUp();
    looked_ = false;
    tail_ = options_.protocol != nullptr ? Decode(got) : got;
    // Plain bytes are read once; a read that was all protocol is followed by another.
    if (tail_ > 0 || options_.protocol == nullptr) break;
  }
}

std::size_t StreamLine::Decode(std::size_t count) {
  decoded_.clear();
  reply_.clear();
  options_.protocol->Decode(std::string_view(reinterpret_cast<const char*>(buffer_.data()), count),
                            decoded_, reply_);
  std::size_t kept = std::min(decoded_.size(), buffer_.size());
  std::copy_n(decoded_.begin(), kept, buffer_.begin());
  if (!reply_.empty() && WriteAll(output_, reply_, kSendStallSeconds, true) != IoResult::kOk) {
    Lose();
  }
  return kept;
}

bool StreamLine::ByteWaiting() {
  Fill();
  return Buffered();
}

std::uint8_t StreamLine::ReadByte() {
  if (!ByteWaiting()) return 0;
  return buffer_[head_++];
}

void StreamLine::Send(std::string_view bytes) {
  // The write itself finds a closed peer; only the hang-up signal is looked at first.
  if (bytes.empty() || lost_ || HangupSignalled()) {
    if (!bytes.empty()) Lose();
    return;
  }
  if (options_.protocol != nullptr) {
    encoded_.clear();
    options_.protocol->Encode(bytes, encoded_);
    bytes = encoded_;
  }
  // One write in the normal case: the protocol's escapes are already in the bytes.
  IoResult result = WriteAll(output_, bytes, kSendStallSeconds, true);
  if (result != IoResult::kOk) Lose();
}

void StreamLine::Lose() {
  if (!lost_) NoteWakeUp();  // news for the kit's next check point
  lost_ = true;
}

void StreamLine::NoteLook(short revents) {
  if (HungUpEvents(revents)) {
    Lose();
  } else {
    looked_ = true;
  }
}

bool StreamLine::CarrierLost() {
  if (lost_) return true;
  if (HangupSignalled()) {
    Lose();
    return true;
  }
  // One look for each batch of bytes read, however often the kit asks: a caller's flood
  // costs one look a buffer, a typed key one look.
  if (looked_) return false;
  looked_ = true;
  if (PollHungUp(input_.fd) || (modem_ && DcdLow(input_fd_))) Lose();
  return lost_;
}

}  // namespace platform::real
