// The node numbers of the calls running: each call takes the lowest free number from 1 up to
// the configured most that it can hold (see node_lock.h), and gives it back when its door
// exits.
#pragma once

#include <functional>
#include <vector>

namespace server {

class NodeTable {
 public:
  explicit NodeTable(int most) : used_(static_cast<std::size_t>(most), false) {}
  // The lowest free node that `hold` takes (false: held elsewhere, passed by); 0 when every
  // node is busy. What `hold` throws leaves the node free.
  int Take(const std::function<bool(int node)>& hold);
  void Free(int node);
  bool Full() const;
  // A new most (SIGHUP); nodes above it that are busy stay busy until they end.
  void Resize(int most);

 private:
  std::vector<bool> used_;
  int most_ = static_cast<int>(used_.size());
};

}  // namespace server
