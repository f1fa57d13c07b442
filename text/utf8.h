// UTF-8, one character at a time: a code point's bytes, and the character that starts at a
// place of a text, with what a decoder must do with bytes that are no whole character (a
// continuation byte alone, a lead byte no sequence starts with, a sequence broken off or cut
// short by the end of the text). Overlong forms are decoded as they are: every reader maps the
// code point onward through a table that holds no control for them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace text {

// The UTF-8 bytes of one code point (up to U+10FFFF), usable at compile time.
struct Utf8Bytes {
  std::array<char, 4> bytes{};
  std::size_t size = 0;
  constexpr std::string_view view() const { return {bytes.data(), size}; }
};

constexpr Utf8Bytes EncodeUtf8(char32_t code_point) {
  Utf8Bytes out;
  auto put = [&out](std::uint32_t byte) { out.bytes[out.size++] = static_cast<char>(byte); };
  const auto c = static_cast<std::uint32_t>(code_point);
  if (c < 0x80) {
    put(c);
  } else if (c < 0x800) {
    put(0xC0 | (c >> 6));
    put(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    put(0xE0 | (c >> 12));
    put(0x80 | ((c >> 6) & 0x3F));
    put(0x80 | (c & 0x3F));
  } else {
    put(0xF0 | (c >> 18));
    put(0x80 | ((c >> 12) & 0x3F));
    put(0x80 | ((c >> 6) & 0x3F));
    put(0x80 | (c & 0x3F));
  }
  return out;
}

std::string Utf8Of(char32_t code_point);

enum class Utf8Status {
  kWhole,     // a whole character: `code_point`, `length` bytes
  kBroken,    // no character: `length` bytes (the lead and the continuation bytes it had)
  kCutShort,  // the text ends inside a character begun here: `length` bytes to the end
};

struct Utf8Char {
  Utf8Status status = Utf8Status::kBroken;
  char32_t code_point = 0;
  std::size_t length = 1;
};

// The character that starts at `pos` (< text.size()).
Utf8Char DecodeUtf8At(std::string_view text, std::size_t pos);

// The number of characters a UTF-8 text shows: its bytes that are no continuation byte.
std::size_t Utf8Width(std::string_view text);

}  // namespace text
