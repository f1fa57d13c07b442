// The rlogin handshake fed what a linked board (or anyone who reaches the port) sends, cut
// anywhere between two reads: the first byte is the length of each read (0: all at once). The
// handshake ends at most once, its fields stay within their bound, the bytes after it come
// back whole, and a linked caller's name is always a printable roster name with its tag.
#include <string>

#include "fuzz_support.h"
#include "server/names.h"
#include "server/rlogin_handshake.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t piece = data[0] == 0 ? size : data[0];
  const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  server::RloginHandshake handshake;
  std::string rest;
  for (std::size_t at = 0; at < bytes.size(); at += piece) {
    const std::string_view read = bytes.substr(at, piece);
    if (handshake.state() == server::RloginHandshake::State::kReading) {
      handshake.Take(read, rest);
    } else if (handshake.state() == server::RloginHandshake::State::kDone) {
      rest.append(read);
    }
  }
  for (const std::string* field :
       {&handshake.client_user(), &handshake.server_user(), &handshake.terminal()}) {
    if (field->size() > server::RloginHandshake::kMostFieldBytes) __builtin_trap();
  }
  if (handshake.state() != server::RloginHandshake::State::kDone) {
    if (!rest.empty()) __builtin_trap();
    return 0;
  }
  if (rest.size() > bytes.size() || bytes.substr(bytes.size() - rest.size()) != rest) {
    __builtin_trap();
  }
  if (auto linked = server::LinkedCallerOf(handshake)) {
    const std::string name = server::LinkedCallerName(linked->caller, linked->board);
    if (name.size() > server::kMaxNameLength) __builtin_trap();
    for (unsigned char c : name) {
      if (c < 0x20 || c > 0x7E) __builtin_trap();
    }
    if (!name.empty() && name.front() != '[') __builtin_trap();
  }
  return 0;
}
