// The page's keys in a PC terminal's bytes.
#include "server/web_keys.h"

namespace server {

std::string PageKeysToPc(std::string_view keys) {
  std::string out;
  out.reserve(keys.size());
  for (std::size_t i = 0; i < keys.size(); ++i) {
    const char c = keys[i];
    if (c == '\x7f') {
      // The lookahead below needs all three bytes in the same piece: ESC O A becomes ESC [ A,
      // while ESC O at the end of `keys`, or ESC O P, passes unchanged.
      out.push_back('\b');
    } else if (c == '\x1b' && i + 2 < keys.size() && keys[i + 1] == 'O' &&
               std::string_view("ABCDHF").find(keys[i + 2]) != std::string_view::npos) {
      out += "\x1b[";
      out.push_back(keys[i + 2]);
      i += 2;
    } else {
      out.push_back(c);
    }
  }
  return out;
}

}  // namespace server
