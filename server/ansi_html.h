// Text files written for ANSI terminals (the coloured top-ten list, a help file) as HTML for
// the web pages: the colour codes (ESC [ ... m) become spans in the PC's 16 colours, a cursor
// forward (ESC [ n C) becomes blanks up to the 80th column, every other escape sequence and
// control byte is left out, line ends are kept, and every character is escaped for HTML and
// made UTF-8 from CP437. Nothing of the file can open a tag or an attribute of the page.
#pragma once

#include <string>
#include <string_view>

namespace server {

// CP437 text as HTML text in UTF-8: the markup characters escaped, control bytes (and escape
// sequences) left out, line ends kept.
std::string HtmlText(std::string_view cp437);

// The text between a <pre> and its </pre>. Colours are the classes "f0" to "f15" (foreground,
// bright ones from bold) and "b0" to "b7" (background) that the page's style sheet defines.
std::string AnsiToHtml(std::string_view cp437);

}  // namespace server
