// Control characters as the door's texts must never carry them: codes 0-31 and 127.
#pragma once

#include <string_view>

namespace support {

inline bool IsControl(char c) { return static_cast<unsigned char>(c) < 32 || c == 127; }

inline bool HasControl(std::string_view text) {
  for (char c : text) {
    if (IsControl(c)) return true;
  }
  return false;
}

}  // namespace support
