// One line typed at the login screen: printable ASCII is taken up to the field's length and
// echoed, BACKSPACE and DEL take the last character back, and CR, CR LF, CR NUL or LF ends
// the line: the LF or NUL right after a CR belongs to that CR, also when it comes as the first
// byte of the next field (Begin() keeps that, so every field of a login ends the same way).
// Everything else (other control bytes, escape sequences such as the arrow keys, bytes past
// the field's length) is dropped without a trace, so no byte of the caller reaches another
// screen or the accounts unchecked. A masked field (a password) shows '*' for each byte and
// keeps the bytes beyond ASCII as they were typed, for the password rule to judge rather than
// to be changed silently. Pure: bytes in, echo out.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace server {

class LineEditor {
 public:
  LineEditor() = default;
  LineEditor(std::size_t max_length, bool masked) : max_length_(max_length), masked_(masked) {}

  // A new field, empty; a CR that ended the last one still takes its LF or NUL.
  void Begin(std::size_t max_length, bool masked);
  // Takes one byte; what to echo goes to `echo`. True when the byte ended the line.
  bool Take(unsigned char byte, std::string& echo);
  const std::string& text() const { return text_; }

 private:
  enum class Escape { kNone, kEscape, kSequence };
  std::size_t max_length_ = 0;
  bool masked_ = false;
  bool after_cr_ = false;
  Escape escape_ = Escape::kNone;
  std::string text_;
};

}  // namespace server
