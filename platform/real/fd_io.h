// Reading and writing inherited descriptors the way a door must: a read never blocks, a write
// delivers every byte or says why it could not, and no call is left hanging on a dead peer.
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

// Writes all of `bytes`: continues after partial writes and EINTR, waits in poll() for POLLOUT
// when the descriptor is non-blocking and full. Gives up with kStalled after `stall_seconds`
// without progress, or at once after a hang-up signal when `stop_on_hangup`.
IoResult WriteAll(int fd, std::string_view bytes, double stall_seconds, bool stop_on_hangup);

// Reads what is there without blocking (poll with timeout 0, then one read()).
IoResult ReadSome(int fd, std::uint8_t* buffer, std::size_t capacity, std::size_t* got);

// True when poll() reports the descriptor hung up, in error or invalid, or a socket's peer
// closed.
bool PollHungUp(int fd);

}  // namespace platform::real
