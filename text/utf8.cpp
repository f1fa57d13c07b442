// Decoding one UTF-8 character at a time.
#include "text/utf8.h"

#include <algorithm>

namespace text {

namespace {

bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// The length of the sequence a lead byte starts, 0 for a byte that starts none.
std::size_t SequenceLength(unsigned char lead) {
  if (lead < 0x80) return 1;
  if ((lead & 0xE0) == 0xC0) return 2;
  if ((lead & 0xF0) == 0xE0) return 3;
  if ((lead & 0xF8) == 0xF0) return 4;
  // Continuation bytes (0x80 to 0xBF) and 0xF8 to 0xFF end here.
  return 0;
}

}  // namespace

std::string Utf8Of(char32_t code_point) { return std::string(EncodeUtf8(code_point).view()); }

// Every result has a length of at least 1, so a caller that steps by it moves on even over broken
// bytes.
Utf8Char DecodeUtf8At(std::string_view text, std::size_t pos) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(pos);
  const std::size_t length = SequenceLength(lead);
  if (length == 0) return {Utf8Status::kBroken, 0, 1};
  if (length == 1) return {Utf8Status::kWhole, lead, 1};
  // Keeps the lead's payload bits: for length 3 the mask is 0x0F, so 0xE2 gives 2.
  char32_t code_point = lead & (0x7Fu >> length);
  std::size_t taken = 1;
  while (taken < length && pos + taken < text.size() && IsContinuation(byte(pos + taken))) {
    // Six bits a byte: E2 94 82 goes from 2 to 0x94 to 0x2502.
    code_point = (code_point << 6) | (byte(pos + taken) & 0x3Fu);
    ++taken;
  }
  if (taken == length) return {Utf8Status::kWhole, code_point, length};
  // Tested after the whole case, since a complete last character also reaches the end of the text.
  if (pos + taken == text.size()) return {Utf8Status::kCutShort, 0, taken};
  return {Utf8Status::kBroken, 0, taken};
}

std::size_t Utf8Width(std::string_view text) {
  // "caf\xc3\xa9" has five bytes and counts 4.
  return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
    return !IsContinuation(static_cast<unsigned char>(c));
  }));
}

}  // namespace text
