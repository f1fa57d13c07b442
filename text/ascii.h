// Blanks around a text and the case of its letters, the way the BBS files and the door treat
// them: only the blank (32) is trimmed and only the ASCII letters change case; every other byte
// (a CP437 letter, a tab, a control) stays as it is.
#pragma once

#include <string>
#include <string_view>

namespace text {

std::string Trim(std::string_view text);
std::string TrimLeft(std::string_view text);
std::string TrimRight(std::string_view text);
std::string UpperCase(std::string_view text);
std::string LowerCase(std::string_view text);

}  // namespace text
