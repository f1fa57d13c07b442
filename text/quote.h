// Quoting of text that came from outside (a caller's name, a terminal type, a board's tag) for
// a line that others read and act on, such as the server's log: the text between double
// quotes, a quote or backslash inside it escaped with a backslash, and every byte that is not
// printable ASCII shown as \xNN. Whatever the text holds, the quoted form is one line, ends at
// its own closing quote, and reads back to the same bytes.
#pragma once

#include <string>
#include <string_view>

namespace text {

std::string Quoted(std::string_view outside);

}  // namespace text
