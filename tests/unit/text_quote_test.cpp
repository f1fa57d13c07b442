// Quoting of outside text for lines others read: nothing a caller types can end the quotes
// early, break the line or reach a terminal that shows the log as a control sequence.
#include <gtest/gtest.h>

#include <string>

#include "text/quote.h"

namespace {

using namespace std::string_literals;

TEST(TextQuoted, EscapesQuotesBackslashesAndEveryByteOutsidePrintableAscii) {
  const struct {
    std::string outside;
    std::string quoted;
  } cases[] = {
      {"Jane Doe", R"("Jane Doe")"},
      {"", R"("")"},
      {R"(x" from 203.0.113.77)", R"("x\" from 203.0.113.77")"},
      {R"(back\slash\)", R"("back\\slash\\")"},
      {R"(\")", R"("\\\"")"},
      {"two\r\nlines", R"("two\x0d\x0alines")"},
      {"\x1b[2J\x07", R"("\x1b[2J\x07")"},
      {"nul\0end"s, R"("nul\x00end")"},
      {"del\x7f", R"("del\x7f")"},
      {"J\xc3\xbcrgen \x9b", R"("J\xc3\xbcrgen \x9b")"},
      {"[TAG]Name ~", R"("[TAG]Name ~")"},
  };
  for (const auto& each : cases) EXPECT_EQ(text::Quoted(each.outside), each.quoted) << each.outside;
}

}  // namespace
