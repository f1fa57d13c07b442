// The commands' shared words and answers.
#include "sysop/command_words.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <ostream>

#include "door/vantry/numbers.h"
#include "platform/console.h"
#include "sysop/commands.h"
#include "sysop/suggest.h"

namespace sysop {
namespace {

// The width of a text as shown: UTF-8 characters, not bytes.
std::size_t Width(std::string_view utf8) {
  return static_cast<std::size_t>(
      std::count_if(utf8.begin(), utf8.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

}  // namespace

Parsed Parse(const std::vector<std::string>& args, const std::set<std::string>& flags,
             const std::set<std::string>& valued, std::size_t min_words, std::size_t max_words,
             const char* missing) {
  Parsed parsed;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg.size() > 2 && arg.starts_with("--")) {
      if (flags.count(arg)) {
        parsed.options[arg] = "";
      } else if (valued.count(arg)) {
        if (i + 1 == args.size()) throw UsageError{arg + " needs a value"};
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

std::string Shown(std::string_view cp437) { return platform::Cp437ToUtf8(cp437); }

void Table(std::ostream& out, bool colour, const std::vector<std::string>& header,
           const std::vector<bool>& right, const std::vector<std::vector<std::string>>& rows) {
  std::vector<std::size_t> widths(header.size());
  for (std::size_t c = 0; c < header.size(); ++c) widths[c] = Width(header[c]);
  for (const auto& row : rows) {
    for (std::size_t c = 0; c < row.size(); ++c) widths[c] = std::max(widths[c], Width(row[c]));
  }
  auto line = [&](const std::vector<std::string>& cells) {
    std::string text;
    for (std::size_t c = 0; c < cells.size(); ++c) {
      std::string pad(widths[c] - Width(cells[c]), ' ');
      text += (c ? "  " : "") + (right[c] ? pad + cells[c] : cells[c] + pad);
    }
    return door::TrimRight(text);
  };
  out << (colour ? "\x1b[1m" : "") << line(header) << (colour ? "\x1b[0m" : "") << '\n';
  for (const auto& row : rows) out << line(row) << '\n';
}

}  // namespace sysop
