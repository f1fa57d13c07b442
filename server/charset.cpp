// CP437 and UTF-8 on the caller's line.
#include "server/charset.h"

#include <cstdint>

#include "platform/console.h"

namespace server {

std::string DoorToUtf8(std::string_view cp437) {
  std::string out;
  out.reserve(cp437.size());
  for (unsigned char c : cp437) {
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else {
      out += platform::Cp437ToUtf8(static_cast<std::uint8_t>(c));
    }
  }
  return out;
}

std::string Utf8ToDoor::Take(std::string_view utf8) {
  std::string out;
  for (unsigned char c : utf8) {
    if (remaining_ > 0 && (c & 0xC0) == 0x80) {
      code_point_ = (code_point_ << 6) | (c & 0x3F);
      if (--remaining_ == 0) {
        out.push_back(static_cast<char>(platform::UnicodeToCp437(code_point_)));
      }
      continue;
    }
    if (remaining_ > 0) {  // a sequence cut short
      remaining_ = 0;
      out.push_back('?');
    }
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else if ((c & 0xE0) == 0xC0) {
      code_point_ = c & 0x1F;
      remaining_ = 1;
    } else if ((c & 0xF0) == 0xE0) {
      code_point_ = c & 0x0F;
      remaining_ = 2;
    } else if ((c & 0xF8) == 0xF0) {
      code_point_ = c & 0x07;
      remaining_ = 3;
    } else {
      out.push_back('?');
    }
  }
  return out;
}

}  // namespace server
