// Quoting of outside text for lines others read: nothing a caller types can end the quotes
// early, break the line or reach a terminal that shows the log as a control sequence; and
// words for a shell, which the shell takes back whole, whatever they hold.
#include <gtest/gtest.h>

#include <string>

#include "support/run_command.h"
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

TEST(TextShellWord, TheShellReadsBackEveryWordWholeAndRunsNothingInIt) {
  for (const std::string word :
       {"Jane Doe", "", "it's", "''", "a'b'c", "$(echo ran)", "`id`", "$HOME", "x; rm -rf y",
        "two\nlines", "\\", "*", "-n", "tab\there"}) {
    const support::Finished run = support::RunCommand("printf %s " + text::ShellWord(word));
    EXPECT_EQ(run.status, 0) << word;
    EXPECT_EQ(run.output, word);
  }
}

}  // namespace
