// The caller's line on a socket the BBS handed the door (the descriptor of DOOR32.SYS line 2,
// or stdin when it is a socket): the stream line with the telnet filter between the socket and
// the kit. The socket stays the BBS's; closing the line never closes it or hangs up. A peer
// that closes or resets the connection is carrier loss, as on any stream line.
#pragma once

#include "platform/real/stream_line.h"
#include "platform/real/telnet_filter.h"

namespace platform::real {

class TelnetLine : public StreamLine {
 public:
  explicit TelnetLine(int socket_fd);

 private:
  TelnetFilter telnet_;  // made before the line first reads (the line only keeps its address)
};

// True when `fd` is an open socket (of any kind).
bool IsSocket(int fd);

}  // namespace platform::real
