// The caller's line in UTF-8 for a terminal that does not show the PC's characters: the
// door's CP437 bytes become UTF-8 on the way out, and the caller's UTF-8 becomes CP437 on the
// way in (a character CP437 lacks becomes '?'). Control bytes and escape sequences pass as
// they are. The decoder keeps an unfinished sequence for the next read.
#pragma once

#include <string>
#include <string_view>

namespace server {

// The caller's terminal: the door's own PC characters, or UTF-8 translated by the server.
enum class Charset { kCp437 = 0, kUtf8 = 1 };

std::string DoorToUtf8(std::string_view cp437);

class Utf8ToDoor {
 public:
  std::string Take(std::string_view utf8);

 private:
  std::string pending_;  // the start of a character cut short by the last read (at most 3 bytes)
};

}  // namespace server
