// The PC character set (code page 437) and Unicode: each of the 256 codes as the UTF-8 of the
// glyph a DOS screen shows for it (the codes below 32 and 127 as their graphic symbols, not as
// controls; code 0 as a blank), and the way back from a code point.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace text {

// CP437 to UTF-8, for terminals and for tests that compare what they see.
std::string_view Cp437ToUtf8(std::uint8_t ch);
std::string Cp437ToUtf8(std::string_view text);
// UTF-8 code point back to CP437 (for the caller's screen decoded by a terminal emulator);
// '?' when CP437 has no such glyph.
std::uint8_t UnicodeToCp437(char32_t code_point);

}  // namespace text
