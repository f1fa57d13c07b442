// The telnet filter fed what a client sends on a BBS socket: data, commands, negotiations and
// subnegotiations, cut anywhere between two reads. The first byte is the length of each read
// (0: all at once). What reaches the door is never more than what came, the replies stay in
// proportion, and the door's own bytes, encoded and decoded by a fresh filter, come back as
// they were but for the ENTER rule (a NUL or LF right after CR is part of that CR: a caller's
// CR LF NUL reaches the door as CR NUL, and that NUL does not survive a second crossing).
#include <string>

#include "fuzz_support.h"
#include "platform/real/telnet_filter.h"

namespace {

std::string AfterEnterRule(std::string_view bytes) {
  std::string out;
  bool after_cr = false;
  for (char byte : bytes) {
    if (after_cr && (byte == '\0' || byte == '\n')) {
      after_cr = false;
      continue;
    }
    after_cr = byte == '\r';
    out.push_back(byte);
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t piece = data[0] & 0x3F;
  std::string_view wire = fuzz::AsText(data + 1, size - 1);

  platform::real::TelnetFilter filter;
  std::string caller;
  std::string reply;
  while (!wire.empty()) {
    std::string_view read = wire.substr(0, piece == 0 ? wire.size() : piece);
    wire.remove_prefix(read.size());
    const std::size_t before = caller.size();
    filter.Decode(read, caller, reply);
    fuzz::Require(caller.size() - before <= read.size(), "decoding never grows the bytes");
  }
  fuzz::Require(reply.size() <= 3 * size + 16, "the refusals stay in proportion");

  // The door echoes what it got: encoded for the wire and read back by the client's side.
  std::string encoded;
  filter.Encode(caller, encoded);
  platform::real::TelnetFilter other;
  std::string decoded;
  std::string other_reply;
  other.Decode(encoded, decoded, other_reply);
  fuzz::Require(other_reply.empty(), "the door's own bytes hold no command");
  fuzz::Require(decoded == AfterEnterRule(caller), "the door's bytes cross the wire unchanged");
  return 0;
}
