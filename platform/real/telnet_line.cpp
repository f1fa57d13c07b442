// The telnet line: a stream line on one socket for both directions, filtered by telnet.
#include "platform/real/telnet_line.h"

#include <sys/socket.h>

namespace platform::real {

TelnetLine::TelnetLine(int socket_fd)
    : StreamLine(socket_fd, socket_fd, StreamLineOptions{.protocol = &telnet_}) {}

bool IsSocket(int fd) {
  int type = 0;
  socklen_t length = sizeof type;
  return fd >= 0 && getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &length) == 0;
}

}  // namespace platform::real
