// A linked board's caller over rlogin. The connection is accepted only from the addresses the
// configuration lists (the listener checks); the handshake names the board and the caller,
// who then plays without a password under "[BOARD]Name" (see names.h). After the handshake
// the line carries the caller's bytes as they are, CP437 both ways, through the door's
// pseudo-terminal (an rlogin stream is no telnet stream, so the socket is not handed over).
#pragma once

#include "server/rlogin_handshake.h"
#include "server/socket_link.h"

namespace server {

class RloginLink : public SocketLink {
 public:
  RloginLink(EventLoop& loop, int fd, std::string address);

  void Send(std::string_view bytes) override { Write(bytes); }

 private:
  void Received(std::string_view bytes) override;

  RloginHandshake handshake_;
};

}  // namespace server
