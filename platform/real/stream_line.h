// The caller's line on descriptors inherited from the BBS: stdin and stdout for a door on a
// pseudo-terminal, or one socket for both. A terminal is put in raw mode while the line is
// open and put back exactly on Close(), which never closes the descriptors or hangs up, and
// first waits (a second at most) until the far end has taken what was sent.
// CloseForRefresh(), the port refresh of the input wait, only stops the kit's reading: the
// terminal stays in raw mode, so no key typed meanwhile is echoed by the terminal or lost.
// Every way a caller can vanish (end of file, EIO, reset, broken pipe, POLLHUP, DCD low on a
// modem line, SIGHUP or SIGTERM) makes CarrierLost() true for good.
//
// Reads and writes never block (fd_io.h): a caller who takes no byte for kSendStallSeconds is
// gone, and so is one whose line a hang-up signal cuts during a write. The carrier is looked
// at (a poll() of no time) at most once for each batch of bytes read from the line; the
// waiter's poll() counts as a look (NoteLook).
//
// The same line serves a socket that speaks a protocol (telnet, see TelnetLine) and a serial
// device: see StreamLineOptions.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/line.h"
#include "platform/real/fd_io.h"

namespace platform::real {

// A protocol on the line: what arrives is decoded before the kit sees a byte (never growing),
// what the kit sends is encoded, and the protocol's own answers go straight back to the peer.
class LineProtocol {
 public:
  virtual ~LineProtocol() = default;
  virtual void Decode(std::string_view wire, std::string& data, std::string& reply) = 0;
  virtual void Encode(std::string_view data, std::string& wire) = 0;
};

struct StreamLineOptions {
  LineProtocol* protocol = nullptr;  // outlives the line; nullptr: bytes as they are
  // A serial device: besides the line's raw mode, CLOCAL is cleared while the line is open, so
  // that DCD is the carrier (restored with the rest on Close()).
  bool serial_device = false;
};

class StreamLine : public Line {
 public:
  // The descriptors stay the BBS's (or their opener's): the line never closes them.
  StreamLine(int input_fd, int output_fd, StreamLineOptions options = {});
  ~StreamLine() override;

  void Open() override;
  void Close() override;
  void CloseForRefresh() override;
  bool IsOpen() const final { return open_; }
  void Purge() override;
  bool ByteWaiting() final;
  std::uint8_t ReadByte() final;
  void Send(std::string_view bytes) override;
  bool CarrierLost() override;

  // For the waiter: the descriptor to poll for the caller's bytes, and whether bytes already
  // read from it wait in the line's own buffer.
  int poll_fd() const { return input_.fd; }
  bool Buffered() const { return head_ < tail_; }
  // Open, or closed for the port refresh only: its hang-up still ends a wait.
  bool Watched() const { return open_ || refreshing_; }
  // What a poll() of poll_fd() returned: a hang-up it shows is carrier loss, anything else
  // says the carrier is there for now.
  void NoteLook(short revents);

  // A caller who takes no byte for this long counts as gone.
  static constexpr double kSendStallSeconds = 60.0;
  // How long Close() waits at most for the far end to take what was sent (fd_io.h's
  // WaitUntilTaken): a dead line never holds the door's exit longer.
  static constexpr double kDrainSeconds = 1.0;

 private:
  void Fill();
  // Decodes the `count` bytes just read in place and sends the protocol's answers; the number
  // of bytes left for the kit.
  std::size_t Decode(std::size_t count);
  void Lose();
  // Opens the non-blocking ways to the descriptors, once.
  void Reach();

  int input_fd_;
  int output_fd_;
  StreamLineOptions options_;
  LineFd input_;
  LineFd output_;
  bool reached_ = false;
  bool open_ = false;
  bool refreshing_ = false;
  bool raw_ = false;  // the input terminal is in raw mode on our account
  bool lost_ = false;
  bool modem_ = false;   // DCD is watched
  bool looked_ = false;  // the carrier was looked at since the last bytes were read
  std::array<std::uint8_t, 4096> buffer_{};
  std::size_t head_ = 0;
  std::size_t tail_ = 0;
  std::string decoded_;  // the protocol's scratch, kept to spare an allocation per read
  std::string reply_;
  std::string encoded_;
};

}  // namespace platform::real
