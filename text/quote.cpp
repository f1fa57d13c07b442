// Quoted outside text, and shell words.
#include "text/quote.h"

namespace text {

std::string Quoted(std::string_view outside) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string quoted = "\"";
  for (unsigned char c : outside) {
    if (c == '"' || c == '\\') {
      quoted.push_back('\\');
      quoted.push_back(static_cast<char>(c));
    } else if (c < 0x20 || c > 0x7E) {
      quoted += "\\x";
      // High digit first: 0xE9 gives \xe9. `c` is unsigned, so both indexes stay within 0 to 15.
      quoted.push_back(kHex[c >> 4]);
      quoted.push_back(kHex[c & 0x0F]);
    } else {
      quoted.push_back(static_cast<char>(c));
    }
  }
  return quoted + "\"";
}

std::string ShellWord(std::string_view word) {
  std::string quoted = "'";
  // The shell joins adjacent pieces into one word: it's becomes 'it'\''s', and an empty word is
  // still the word ''.
  for (char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

}  // namespace text
