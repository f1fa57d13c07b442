// CP437 and UTF-8 on the caller's line.
#include "server/charset.h"

#include <cstdint>

#include "text/cp437.h"
#include "text/utf8.h"

namespace server {

std::string DoorToUtf8(std::string_view cp437) {
  std::string out;
  out.reserve(cp437.size());
  for (unsigned char c : cp437) {
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else {
      out += text::Cp437ToUtf8(static_cast<std::uint8_t>(c));
    }
  }
  return out;
}

// A character the caller's terminal had not finished sending waits for the next bytes; one
// that is broken becomes '?'.
std::string Utf8ToDoor::Take(std::string_view utf8) {
  pending_ += utf8;
  std::string out;
  std::size_t pos = 0;
  while (pos < pending_.size()) {
    const text::Utf8Char c = text::DecodeUtf8At(pending_, pos);
    if (c.status == text::Utf8Status::kCutShort) break;
    if (c.status == text::Utf8Status::kWhole) {
      out.push_back(c.length == 1 ? static_cast<char>(c.code_point)
                                  : static_cast<char>(text::UnicodeToCp437(c.code_point)));
    } else {
      out.push_back('?');
    }
    pos += c.length;
  }
  pending_.erase(0, pos);
  return out;
}

}  // namespace server
