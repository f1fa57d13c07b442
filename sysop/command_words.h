// What the commands of brawlton-sysop share for their words and answers: a command's words and
// options parsed and checked, whole numbers in a range, CP437 text shown as UTF-8, and tables of
// aligned columns.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace sysop {

// The words of one command: its positional words and its options (each with its value, or ""
// for a flag), checked against what the command takes.
struct Parsed {
  std::vector<std::string> words;
  std::map<std::string, std::string> options;
  bool Has(const std::string& name) const { return options.count(name) != 0; }
};

// `missing` says what the words lack when there are fewer than `min_words`. Throws UsageError.
Parsed Parse(const std::vector<std::string>& args, const std::set<std::string>& flags,
             const std::set<std::string>& valued, std::size_t min_words, std::size_t max_words,
             const char* missing = "the wrestler's name is missing");

// The option's value as a whole number from `low` to `high`; throws UsageError.
std::int32_t WholeNumber(const std::string& option, const std::string& text, long long low,
                         long long high);

// CP437 text of the shared files as UTF-8 (a control byte shows as its CP437 glyph).
std::string Shown(std::string_view cp437);

// Rows of cells with aligned columns; numbers (`right` columns) aligned right. The header is bold
// on a terminal.
void Table(std::ostream& out, bool colour, const std::vector<std::string>& header,
           const std::vector<bool>& right, const std::vector<std::vector<std::string>>& rows);

}  // namespace sysop
