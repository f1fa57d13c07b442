// A text file written for ANSI terminals (the coloured top-ten list or the help file of the
// game folder, which the doors write) made HTML for the web pages. Whatever the file holds,
// the HTML is only escaped text, line ends and the converter's own spans, opened and closed
// in pairs; no control byte and no markup of the file's own survives; and the HTML stays in
// proportion to the file (a cursor move gives blanks up to the 80th column, never more).
#include <algorithm>
#include <string>

#include "fuzz_support.h"
#include "server/ansi_html.h"

namespace {

void Check(std::string_view input, const std::string& html) {
  int open = 0;
  for (std::size_t i = 0; i < html.size(); ++i) {
    const char c = html[i];
    fuzz::Require(c == '\n' || static_cast<unsigned char>(c) >= 0x20, "no control byte");
    if (c == '<') {
      if (html.compare(i, 7, "</span>") == 0) {
        fuzz::Require(open == 1, "a span closes only what it opened");
        open = 0;
        i += 6;
        continue;
      }
      fuzz::Require(html.compare(i, 14, "<span class=\"f") == 0, "the only tags are spans");
      fuzz::Require(open == 0, "spans do not nest");
      const std::size_t end = html.find("\">", i);
      fuzz::Require(end != std::string::npos, "a span's tag ends");
      for (std::size_t k = i + 13; k < end; ++k) {
        const char a = html[k];
        fuzz::Require((a >= '0' && a <= '9') || a == 'f' || a == 'b' || a == ' ',
                      "a span's class is a colour's");
      }
      open = 1;
      i = end + 1;
      continue;
    }
    fuzz::Require(c != '>' && c != '"' && c != '\'', "markup characters are escaped");
    if (c == '\n') fuzz::Require(open == 0, "a line's spans close with it");
  }
  fuzz::Require(open == 0, "every span is closed");
  // A byte of the file is at most an entity and a span around it; a line's cursor moves add
  // at most a screen's width of blanks.
  const auto lines = static_cast<std::size_t>(std::count(input.begin(), input.end(), '\n')) + 1;
  fuzz::Require(html.size() <= 40 * input.size() + 80 * lines,
                "the HTML stays in proportion to the file");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input = fuzz::AsText(data, size);
  Check(input, server::AnsiToHtml(input));
  const std::string text = server::HtmlText(input);
  fuzz::Require(text.find('<') == std::string::npos, "plain text opens no tag");
  Check(input, text);
  return 0;
}
