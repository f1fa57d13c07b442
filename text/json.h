// A text as a JSON string for scripts that read a tool's --json answer: between double quotes,
// a quote or backslash escaped, every control byte (and DEL) as \u00XX; UTF-8 passes as it is.
#pragma once

#include <string>
#include <string_view>

namespace text {

std::string JsonString(std::string_view utf8);

}  // namespace text
