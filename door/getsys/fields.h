// Field helpers shared by the drop-file readers and writers: pieces of text lines taken the
// way the BBS files are laid out, and fields of the PCBoard records at fixed offsets (numbers
// little-endian, decoded byte by byte). Every helper stays inside its text or record, however
// short or odd the outside data is.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "door/vantry/numbers.h"
#include "text/ascii.h"

namespace door::fields {

// The first `count` characters (fewer when the text is shorter).
inline std::string Left(std::string_view text, std::size_t count) {
  return std::string(text.substr(0, count));
}
// `count` characters from the 1-based position `start`; empty past the end.
inline std::string Mid(std::string_view text, std::size_t start, std::size_t count) {
  if (start < 1 || start > text.size()) return std::string();
  return std::string(text.substr(start - 1, count));
}
// The last `count` characters (the whole text when it is shorter).
inline std::string Right(std::string_view text, std::size_t count) {
  return std::string(text.substr(text.size() > count ? text.size() - count : 0));
}

// A text of the drop file as the door may show or store it: every control character (codes
// 0-31 and 127) is a "?", so that no BBS's data reaches a caller's screen or a shared file as
// a control code (a name that clears, re-colours or re-keys another caller's terminal).
inline std::string Printable(std::string text) {
  for (char& c : text) {
    if (static_cast<unsigned char>(c) < 32 || c == 127) c = '?';
  }
  return text;
}

// The port of a port text "COMn" or "COMn:" (any case, blanks around it ignored): n for COM0
// to COM4, -1 for any other text (a port the door does not know). COM0 is the BBS console.
inline int PortOfComText(std::string_view text) {
  const std::string port = text::UpperCase(text::Trim(text));
  const std::size_t digit = 3;
  if (!port.starts_with("COM") || port.size() < 4 || port.size() > 5) return -1;
  if (port.size() == 5 && port[4] != ':') return -1;
  if (port[digit] < '0' || port[digit] > '4') return -1;
  return port[digit] - '0';
}

// -1 when the text is exactly "Y", else 0.
inline std::int16_t FlagY(std::string_view text) { return text == "Y" ? -1 : 0; }

// A whole 16-bit number from a text, as the drop files give numbers.
inline std::int16_t WholeOf(std::string_view text) { return WholeNumber(LeadingNumber(text)); }
inline std::int32_t Whole32Of(std::string_view text) { return Whole32(LeadingNumber(text)); }

// Minutes since midnight of a time text HH:MM: the number of its first two characters times
// 60 plus the number of its last two.
inline std::int16_t MinuteOfTimeText(std::string_view text) {
  return WholeNumber(LeadingNumber(Left(text, 2)) * 60 + LeadingNumber(Right(text, 2)));
}

// The value of a one-character digit field; 0 for anything else.
inline std::int16_t DigitValue(std::string_view text) {
  if (text.empty() || text[0] < '0' || text[0] > '9') return 0;
  return static_cast<std::int16_t>(text[0] - '0');
}

// The first character of a text as a one-character field, a blank when the text is empty.
inline char FirstOrBlank(std::string_view text) { return text.empty() ? ' ' : text[0]; }

// Record fields. Offsets are 0-based; a field reaching past the record reads as far as the
// record goes (the records are fixed-size arrays, so this never happens for the layouts used).
inline std::string TextAt(std::span<const std::uint8_t> record, std::size_t offset,
                          std::size_t width) {
  std::string text;
  for (std::size_t i = offset; i < offset + width && i < record.size(); ++i) {
    text.push_back(static_cast<char>(record[i]));
  }
  return text;
}
inline std::uint8_t ByteAt(std::span<const std::uint8_t> record, std::size_t offset) {
  return offset < record.size() ? record[offset] : std::uint8_t{0};
}
inline std::int16_t Int16At(std::span<const std::uint8_t> record, std::size_t offset) {
  unsigned low = ByteAt(record, offset);
  unsigned high = ByteAt(record, offset + 1);
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(low | (high << 8)));
}
inline void PutByte(std::span<std::uint8_t> record, std::size_t offset, std::uint8_t value) {
  if (offset < record.size()) record[offset] = value;
}
inline void PutInt16(std::span<std::uint8_t> record, std::size_t offset, std::int16_t value) {
  auto bits = static_cast<std::uint16_t>(value);
  PutByte(record, offset, static_cast<std::uint8_t>(bits & 0xFF));
  PutByte(record, offset + 1, static_cast<std::uint8_t>(bits >> 8));
}
// `text` into a field of `width` bytes; the caller gives text of that width.
inline void PutText(std::span<std::uint8_t> record, std::size_t offset, std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    PutByte(record, offset + i, static_cast<std::uint8_t>(text[i]));
  }
}

// Every NUL byte of a text as a blank.
inline std::string NulsToBlanks(std::string text) {
  for (char& c : text) {
    if (c == '\0') c = ' ';
  }
  return text;
}

}  // namespace door::fields
