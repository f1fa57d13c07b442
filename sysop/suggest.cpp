// Nearest words by edit distance (insertions, deletions, substitutions and swaps of neighbours).
#include "sysop/suggest.h"

#include <algorithm>

namespace sysop {
namespace {

std::size_t Edits(std::string_view a, std::string_view b) {
  // Optimal string alignment: three rows of the distance table.
  std::vector<std::size_t> before(b.size() + 1), last(b.size() + 1), row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) last[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t change = a[i - 1] == b[j - 1] ? 0 : 1;
      row[j] = std::min({last[j] + 1, row[j - 1] + 1, last[j - 1] + change});
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
        row[j] = std::min(row[j], before[j - 2] + 1);
    }
    before = last;
    last = row;
  }
  return last[b.size()];
}

}  // namespace

std::optional<std::string> NearestWord(std::string_view typed,
                                       const std::vector<std::string>& known) {
  if (typed.empty()) return std::nullopt;
  // A word cut short, when it begins only one known word.
  std::vector<std::string> begun;
  for (const std::string& word : known) {
    if (word.size() > typed.size() && word.starts_with(typed)) begun.push_back(word);
  }
  if (begun.size() == 1 && typed.find_first_not_of('-') != std::string_view::npos)
    return begun.front();
  std::optional<std::string> nearest;
  std::size_t fewest = 0;
  for (const std::string& word : known) {
    const std::size_t edits = Edits(typed, word);
    const std::size_t allowed = std::max<std::size_t>(1, word.size() / 3);
    if (edits <= allowed && (!nearest || edits < fewest)) {
      nearest = word;
      fewest = edits;
    }
  }
  return nearest;
}

}  // namespace sysop
