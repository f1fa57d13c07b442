// rlogin on a linked board's socket.
#include "server/rlogin_link.h"

#include "server/log.h"
#include "server/names.h"
#include "text/quote.h"

namespace server {

RloginLink::RloginLink(EventLoop& loop, int fd, std::string address)
    : SocketLink(loop, fd, std::move(address)) {}

void RloginLink::Received(std::string_view bytes) {
  if (handshake_.state() == RloginHandshake::State::kDone) {
    if (on_input) on_input(bytes);
    return;
  }
  std::string rest;
  const RloginHandshake::State state = handshake_.Take(bytes, rest);
  if (state == RloginHandshake::State::kReading) return;
  const std::optional<LinkedCaller> linked =
      state == RloginHandshake::State::kDone ? LinkedCallerOf(handshake_) : std::nullopt;
  const std::string name = linked ? LinkedCallerName(linked->caller, linked->board) : "";
  if (name.empty()) {
    LogEvent("rlogin from " + address_ + " refused: no board and caller in the user names");
    Write(std::string(1, '\0'));
    Write("No board and caller were named.\r\n");
    Close(false);
    return;
  }
  Write(std::string(1, '\0'));  // the handshake is taken
  LogEvent("rlogin " + text::Quoted(name) + " from " + address_);
  if (on_identified) on_identified(Identity{name, 0, Charset::kCp437});
  if (!rest.empty() && on_input) on_input(rest);
}

}  // namespace server
