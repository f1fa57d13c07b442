// Node numbers.
#include "server/nodes.h"

namespace server {

int NodeTable::Take(const std::function<bool(int node)>& hold) {
  for (int node = 1; node <= most_; ++node) {
    if (!used_[node - 1] && hold(node)) {
      used_[node - 1] = true;
      return node;
    }
  }
  return 0;
}

void NodeTable::Free(int node) {
  if (node >= 1 && node <= static_cast<int>(used_.size())) used_[node - 1] = false;
}

bool NodeTable::Full() const {
  for (int node = 1; node <= most_; ++node) {
    if (!used_[node - 1]) return false;
  }
  return true;
}

void NodeTable::Resize(int most) {
  if (most > static_cast<int>(used_.size())) used_.resize(static_cast<std::size_t>(most), false);
  most_ = most;
}

}  // namespace server
