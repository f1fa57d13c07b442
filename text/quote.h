// Quoting of text that came from outside (a caller's name, a terminal type, a board's tag) for
// a line that others read and act on, such as the server's log: the text between double
// quotes, a quote or backslash inside it escaped with a backslash, and every byte that is not
// printable ASCII shown as \xNN. Whatever the text holds, the quoted form is one line, ends at
// its own closing quote, and reads back to the same bytes. And a word for a POSIX shell.
#pragma once

#include <string>
#include <string_view>

namespace text {

std::string Quoted(std::string_view outside);

// `word` as one word of a POSIX shell command line, whatever it holds: in single quotes, each
// quote inside closed, escaped and reopened.
std::string ShellWord(std::string_view word);

}  // namespace text
