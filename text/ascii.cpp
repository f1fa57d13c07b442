// Trimmed blanks and ASCII letter case.
#include "text/ascii.h"

namespace text {

std::string TrimLeft(std::string_view text) {
  std::size_t start = text.find_first_not_of(' ');
  // A text that is empty or all blanks finds no start, and substr(npos) would throw
  // std::out_of_range.
  return start == std::string_view::npos ? std::string() : std::string(text.substr(start));
}

std::string TrimRight(std::string_view text) {
  std::size_t end = text.find_last_not_of(' ');
  // `end` is an index, so the length is one more: "ab  " gives 1 and keeps 2 bytes.
  return end == std::string_view::npos ? std::string() : std::string(text.substr(0, end + 1));
}

std::string Trim(std::string_view text) { return TrimLeft(TrimRight(text)); }

std::string UpperCase(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    // The range test needs no locale and fails for bytes above 127, signed or not.
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

std::string LowerCase(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

}  // namespace text
