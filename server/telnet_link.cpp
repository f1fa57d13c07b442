// Telnet on a caller's socket.
#include "server/telnet_link.h"

#include <string>

#include "text/ascii.h"

namespace server {
namespace {

const telnet_telopt_t kOptions[] = {
    {TELNET_TELOPT_ECHO, TELNET_WILL, TELNET_DONT},
    {TELNET_TELOPT_SGA, TELNET_WILL, TELNET_DO},
    {TELNET_TELOPT_TTYPE, TELNET_WONT, TELNET_DO},
    {-1, 0, 0},
};

// The terminal types that show the PC's own characters for certain: BBS terminals.
constexpr std::string_view kCp437Terminals[] = {"SYNCTERM"};

}  // namespace

TelnetLink::TelnetLink(EventLoop& loop, int fd, std::string address)
    : SocketLink(loop, fd, std::move(address)) {
  telnet_ = telnet_init(kOptions, &TelnetLink::OnEvent, 0, this);
}

// The offers go out only now that a failed send has a session to tell.
void TelnetLink::Start() {
  if (started()) return;
  SocketLink::Start();
  telnet_negotiate(telnet_, TELNET_WILL, TELNET_TELOPT_ECHO);
  telnet_negotiate(telnet_, TELNET_WILL, TELNET_TELOPT_SGA);
  telnet_negotiate(telnet_, TELNET_DO, TELNET_TELOPT_TTYPE);
}

std::optional<Charset> TelnetLink::CertainCharset() const {
  const std::string type = text::UpperCase(terminal_type_);
  for (std::string_view known : kCp437Terminals) {
    if (type == known) return Charset::kCp437;
  }
  return std::nullopt;
}

TelnetLink::~TelnetLink() { telnet_free(telnet_); }

// A data byte of 255 leaves doubled, since telnet takes a single one as the start of a command;
// the result reaches Write() through OnEvent().
void TelnetLink::Send(std::string_view bytes) { telnet_send(telnet_, bytes.data(), bytes.size()); }

void TelnetLink::Received(std::string_view bytes) {
  telnet_recv(telnet_, bytes.data(), bytes.size());
}

int TelnetLink::HandOver() { return Release(); }

void TelnetLink::OnEvent(telnet_t*, telnet_event_t* event, void* self) {
  auto* link = static_cast<TelnetLink*>(self);
  switch (event->type) {
    case TELNET_EV_DATA:
      if (link->on_input) link->on_input(std::string_view(event->data.buffer, event->data.size));
      break;
    case TELNET_EV_SEND:
      link->Write(std::string_view(event->data.buffer, event->data.size));
      break;
    case TELNET_EV_WILL:
      // The client will say what it is: asked once.
      if (event->neg.telopt == TELNET_TELOPT_TTYPE) telnet_ttype_send(link->telnet_);
      break;
    case TELNET_EV_TTYPE:
      if (event->ttype.cmd == TELNET_TTYPE_IS && event->ttype.name != nullptr) {
        link->terminal_type_ = std::string(event->ttype.name).substr(0, kMostTerminalType);
      }
      break;
    default:
      break;
  }
}

}  // namespace server
