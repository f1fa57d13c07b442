// Telnet as a caller's client speaks it on a BBS socket, taken apart by libtelnet: commands,
// option negotiations and subnegotiations never reach the door, CR NUL and CR LF (the two
// ways a client sends ENTER) become one CR, and a 255 byte the door sends goes out doubled. A
// subnegotiation longer than libtelnet keeps (16 KiB) is dropped whole, up to its IAC SE.
// The BBS negotiated the session before it handed the socket over, so the door asks for
// nothing; an option the client offers or asks for is refused (DONT or WONT).
#pragma once

#include <string>
#include <string_view>

#include "platform/real/stream_line.h"

struct telnet_t;
union telnet_event_t;

namespace platform::real {

class TelnetFilter : public LineProtocol {
 public:
  TelnetFilter();
  ~TelnetFilter() override;
  TelnetFilter(const TelnetFilter&) = delete;
  TelnetFilter& operator=(const TelnetFilter&) = delete;

  // Bytes from the client: the caller's own bytes are appended to `data`, the refusals the
  // client must get to `reply`. A command cut between two reads is finished by the next.
  void Decode(std::string_view wire, std::string& data, std::string& reply) override;
  // The door's bytes as they go on the wire: each 255 doubled, nothing else changed.
  void Encode(std::string_view data, std::string& wire) override;

 private:
  static void OnEvent(telnet_t* telnet, telnet_event_t* event, void* self);
  void TakeData(std::string_view bytes);

  telnet_t* telnet_ = nullptr;
  std::string* data_ = nullptr;  // where the current call's bytes go
  std::string* wire_ = nullptr;
  bool after_cr_ = false;  // the last byte of data was CR: a NUL or LF next belongs to it
  bool dropping_ = false;  // inside a subnegotiation too long to keep, until its IAC SE
};

}  // namespace platform::real
