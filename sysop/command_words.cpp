// The commands' shared words and answers.
#include "sysop/command_words.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <ostream>

#include "sysop/commands.h"
#include "sysop/suggest.h"
#include "text/ascii.h"
#include "text/cp437.h"
#include "text/utf8.h"

namespace sysop {

// Options may stand before, between or after the words, and the number of words is checked once
// all are read. An option given twice keeps its last value.
Parsed Parse(const std::vector<std::string>& args, const std::set<std::string>& flags,
             const std::set<std::string>& valued, std::size_t min_words, std::size_t max_words,
             const char* missing) {
  Parsed parsed;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // A lone "--" or a word with a single dash, such as "-x", is no option and is kept as a word.
    if (arg.size() > 2 && arg.starts_with("--")) {
      if (flags.count(arg)) {
        parsed.options[arg] = "";
      } else if (valued.count(arg)) {
        if (i + 1 == args.size()) throw UsageError{arg + " needs a value"};
        // The next argument is the value whatever it looks like: "--by --json" makes "--json" the
        // value of --by.
        parsed.options[arg] = args[++i];
      } else {
        std::vector<std::string> known(flags.begin(), flags.end());
        known.insert(known.end(), valued.begin(), valued.end());
        std::optional<std::string> meant = NearestWord(arg, known);
        throw UsageError{"unknown option " + arg +
                         (meant ? " (did you mean " + *meant + "?)" : "")};
      }
    } else {
      parsed.words.push_back(arg);
    }
  }
  if (parsed.words.size() < min_words) throw UsageError{missing};
  if (parsed.words.size() > max_words)
    throw UsageError{"unexpected \"" + parsed.words.back() + "\""};
  return parsed;
}

// The whole text must be the number: "12x" stops before its end and is refused, as are "", "+5"
// and " 5". A number too large for `long long` fails in the conversion itself. The caller's range
// must lie within 32 bits, or the final cast would change the value.
std::int32_t WholeNumber(const std::string& option, const std::string& text, long long low,
                         long long high) {
  long long value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value < low || value > high) {
    throw UsageError{option + " takes a whole number from " + std::to_string(low) + " to " +
                     std::to_string(high)};
  }
  return static_cast<std::int32_t>(value);
}

std::string Shown(std::string_view cp437) { return text::Cp437ToUtf8(cp437); }

// Widths are counted in shown characters, not bytes, so accented names stay aligned. `right` needs
// an entry for each column, and no row may have more cells than the header, since both are indexed
// by column.
void Table(std::ostream& out, bool colour, const std::vector<std::string>& header,
           const std::vector<bool>& right, const std::vector<std::vector<std::string>>& rows) {
  std::vector<std::size_t> widths(header.size());
  for (std::size_t c = 0; c < header.size(); ++c) widths[c] = text::Utf8Width(header[c]);
  for (const auto& row : rows) {
    for (std::size_t c = 0; c < row.size(); ++c)
      widths[c] = std::max(widths[c], text::Utf8Width(row[c]));
  }
  auto line = [&](const std::vector<std::string>& cells) {
    std::string text;
    for (std::size_t c = 0; c < cells.size(); ++c) {
      // The width is the column's largest, so the difference cannot be negative: "750" under
      // "Score" gets two blanks, in front of it in a right-aligned column.
      std::string pad(widths[c] - text::Utf8Width(cells[c]), ' ');
      text += (c ? "  " : "") + (right[c] ? pad + cells[c] : cells[c] + pad);
    }
    return text::TrimRight(text);
  };
  // The bold codes go round the finished line, so they take no part in the widths.
  out << (colour ? "\x1b[1m" : "") << line(header) << (colour ? "\x1b[0m" : "") << '\n';
  for (const auto& row : rows) out << line(row) << '\n';
}

}  // namespace sysop
