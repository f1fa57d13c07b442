// The pure parts of the kit's output, exposed for tests: the colour fixes, the highlight pair
// and the bytes a caller receives for one Print.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace door {

struct Colours {
  int foreground;
  int background;
};
// 7 or anything outside 0-15 becomes 15, a background outside 0-7 becomes 0, and everything
// is 15 on 0 when the caller has no colour.
Colours FixColours(int foreground, int background, bool colour_allowed);
// The ANSI colour sequence for fixed colours: ESC [1;33;44m for yellow on blue.
std::string ColourSequence(int foreground, int background);

struct Highlight {
  std::size_t first;  // 0-based positions of the two markers
  std::size_t second;
  int colour;
};
std::optional<Highlight> FindHighlight(std::string_view text);

struct PrintLine {
  std::string text;
  int foreground;
  int background;
  bool blink;
  bool beep;
  int row;
  int column;
  bool line_end;
  bool ansi;
  bool colour_allowed;
};
// Everything one Print sends to the caller, in order.
std::string CallerBytes(const PrintLine& line);

}  // namespace door
