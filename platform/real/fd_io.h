// Reading and writing inherited descriptors the way a door must: a read never blocks, a write
// delivers every byte or says why it could not, and no call is left hanging on a dead peer.
//
// The door never sets O_NONBLOCK on a descriptor it inherited, since the file description is
// shared with the BBS. A LineFd is how it reaches the caller's line without blocking all the
// same: a socket through recv and send with MSG_DONTWAIT, a terminal or pipe through a file
// description of its own opened non-blocking on the same file, a descriptor that is already
// non-blocking as it is. Only when none of these can be had (a terminal the door may not open
// again, as another user's pseudo-terminal of mode 0600, or no /proc) do reads look with poll()
// first and writes go through the shared, blocking description, each write bounded by a timer
// (SIGALRM, set for the write only) that interrupts it: a stall then ends as on any other
// line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace platform::real {

enum class IoResult {
  kOk,       // all written / something read
  kNone,     // nothing to read now
  kClosed,   // end of file, hang-up, reset or another hard error: the peer is gone
  kStalled,  // the peer took no byte for the allowed time, or a hang-up signal cut the write
};

struct LineFd {
  int fd = -1;               // what poll() watches and the I/O goes through
  bool socket = false;       // recv and send with MSG_DONTWAIT
  bool terminal = false;     // a raw terminal: a read of 0 bytes is "nothing yet"
  bool nonblocking = false;  // `fd` never blocks
  bool own = false;          // opened by OpenLineFd, closed by CloseLineFd
};

// The way to reach `inherited` without blocking (see above); `access` is O_RDONLY, O_WRONLY or
// O_RDWR for a description of its own.
LineFd OpenLineFd(int inherited, int access);
void CloseLineFd(LineFd& line);

// Writes all of `bytes`: continues after partial writes and EINTR, waits in poll() for POLLOUT
// when the line is full. Gives up with kStalled after `stall_seconds` without progress, or at
// once (even after part of the bytes) when a hang-up signal comes and `stop_on_hangup`.
IoResult WriteAll(const LineFd& line, std::string_view bytes, double stall_seconds,
                  bool stop_on_hangup);
IoResult WriteAll(int fd, std::string_view bytes, double stall_seconds, bool stop_on_hangup);

// Waits until the far end has taken what was written to `line`, so that a BBS that stops
// relaying the moment the door exits still gets the call's last bytes: a socket's send queue
// empty (SIOCOUTQ), a serial line's output queue empty (TIOCOUTQ), a pipe read empty. A
// pseudo-terminal shows no queue to its slave (what the door wrote waits in the master's
// input, out of its sight), so it gets kPtySettleSeconds for the BBS to read it. Never longer
// than `seconds` in all, and not at all once the peer is gone or a hang-up signal came.
inline constexpr double kPtySettleSeconds = 0.2;
void WaitUntilTaken(const LineFd& line, double seconds);

// Reads what is there without blocking.
IoResult ReadSome(const LineFd& line, std::uint8_t* buffer, std::size_t capacity, std::size_t* got);
IoResult ReadSome(int fd, std::uint8_t* buffer, std::size_t capacity, std::size_t* got);

// The poll() events that mean the peer is gone: hung up, in error, invalid, or a socket whose
// peer closed.
bool HungUpEvents(short revents);
// Looks at the descriptor once: true when poll() reports it hung up (HungUpEvents).
bool PollHungUp(int fd);

}  // namespace platform::real
