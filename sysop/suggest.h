// The "did you mean" of a mistyped command or option: the known word nearest to what was typed,
// when it is near enough to be what was meant.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sysop {

// The known word that `typed` most likely misspells: one it begins (a word cut short, "play" for
// "players"), or else the one with the fewest single-character edits, at most a third of its
// length (at least one). Nothing when none is that near.
std::optional<std::string> NearestWord(std::string_view typed,
                                       const std::vector<std::string>& known);

}  // namespace sysop
