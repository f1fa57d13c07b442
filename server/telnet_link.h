// A telnet caller (libtelnet takes the protocol apart). On connecting the server offers to
// echo and to suppress go-ahead, so today's clients send each key as it is typed to the login
// screen, and asks the client's terminal type (TTYPE), which tells a BBS terminal that shows the
// PC's characters for certain; it refuses whatever else the client offers. The socket
// can be handed over to the door, which speaks telnet on it by itself from then on.
#pragma once

// libtelnet.h uses size_t without including it, so <cstddef> comes first.
// clang-format off
#include <cstddef>
#include <libtelnet.h>
// clang-format on

#include <optional>
#include <string>

#include "server/socket_link.h"

namespace server {

class TelnetLink : public SocketLink {
 public:
  TelnetLink(EventLoop& loop, int fd, std::string address);
  ~TelnetLink() override;

  void Start() override;
  void Send(std::string_view bytes) override;
  int HandOver() override;
  std::optional<Charset> CertainCharset() const override;

 private:
  void Received(std::string_view bytes) override;
  static void OnEvent(telnet_t* telnet, telnet_event_t* event, void* self);

  telnet_t* telnet_ = nullptr;
  static constexpr std::size_t kMostTerminalType = 40;
  std::string terminal_type_;  // as the client named it; "" until it has
};

}  // namespace server
