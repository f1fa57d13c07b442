// The telnet filter over libtelnet's state tracker: its events are sorted into the caller's
// data and the bytes for the wire; the ENTER rule and the dropping of an overlong
// subnegotiation are ours, since libtelnet hands data on as it stands.
#include "platform/real/telnet_filter.h"

#include <libtelnet.h>

#include <cstddef>  // libtelnet.h uses size_t without including it
#include <new>
#include <string_view>

namespace platform::real {
namespace {

// No option is supported: libtelnet refuses every WILL with DONT and every DO with WONT.
constexpr telnet_telopt_t kNoOptions[] = {{-1, 0, 0}};

// libtelnet reports a subnegotiation it cannot buffer with this warning (its error code is
// left unset), or with a failed realloc() while it grows the buffer.
bool SubnegotiationTooLong(const telnet_event_t::error_t& error) {
  std::string_view message = error.msg != nullptr ? error.msg : "";
  return message.find("subnegotiation buffer size limit") != std::string_view::npos ||
         message.rfind("realloc", 0) == 0;
}

}  // namespace

TelnetFilter::TelnetFilter() {
  telnet_ = telnet_init(kNoOptions, &TelnetFilter::OnEvent, 0, this);
  if (telnet_ == nullptr) throw std::bad_alloc();
}

TelnetFilter::~TelnetFilter() { telnet_free(telnet_); }

void TelnetFilter::Decode(std::string_view wire, std::string& data, std::string& reply) {
  data_ = &data;
  wire_ = &reply;
  telnet_recv(telnet_, wire.data(), wire.size());
  data_ = wire_ = nullptr;
}

void TelnetFilter::Encode(std::string_view data, std::string& wire) {
  wire_ = &wire;
  telnet_send(telnet_, data.data(), data.size());
  wire_ = nullptr;
}

void TelnetFilter::OnEvent(telnet_t*, telnet_event_t* event, void* self) {
  auto* filter = static_cast<TelnetFilter*>(self);
  switch (event->type) {
    case TELNET_EV_DATA:
      if (!filter->dropping_)
        filter->TakeData(std::string_view(event->data.buffer, event->data.size));
      break;
    case TELNET_EV_WARNING:
    case TELNET_EV_ERROR:
      // A subnegotiation grew past libtelnet's buffer: it goes back to plain data, so the rest
      // of the subnegotiation is dropped here up to its IAC SE.
      if (SubnegotiationTooLong(event->error)) filter->dropping_ = true;
      break;
    case TELNET_EV_IAC:
      if (event->iac.cmd == TELNET_SE) filter->dropping_ = false;
      break;
    case TELNET_EV_SUBNEGOTIATION:
      filter->dropping_ = false;
      break;
    case TELNET_EV_SEND:
      if (filter->wire_ != nullptr) filter->wire_->append(event->data.buffer, event->data.size);
      break;
    default:
      // Negotiations, subnegotiations, other commands, and libtelnet's complaints about a
      // malformed sequence (after which it goes back to plain data): none is the caller's.
      break;
  }
}

void TelnetFilter::TakeData(std::string_view bytes) {
  if (data_ == nullptr) return;
  for (char byte : bytes) {
    if (after_cr_ && (byte == '\0' || byte == '\n')) {
      after_cr_ = false;
      continue;
    }
    after_cr_ = byte == '\r';
    data_->push_back(byte);
  }
}

}  // namespace platform::real
