// Numbers and nouns in the server's texts.
#include "server/wording.h"

namespace server {

// The count picks the wording: 0 gives "no calls", 1 gives "1 call", and 2, or a negative count
// such as -1, gives the number with the plural.
std::string Counted(long long count, std::string_view one, std::string_view many) {
  if (count == 0) return "no " + std::string(many);
  return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

// Zero nodes or fewer read as one.
std::string NodesBusyText(int nodes) {
  if (nodes <= 1) return "The only node is busy. Please call again later.";
  return "All " + std::to_string(nodes) + " nodes are busy. Please call again later.";
}

std::string StoppingLogText(std::size_t calls) {
  return "stopping: " + Counted(static_cast<long long>(calls), "call", "calls") + " to end";
}

}  // namespace server
