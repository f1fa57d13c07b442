// Connections counted by the address they come from, and in all: kept up as each comes and
// goes, so that the limits of one address are looked up, not counted over every connection.
#pragma once

#include <cstddef>
#include <string>
#include <unordered_map>

namespace server {

class AddressCount {
 public:
  void Add(const std::string& address) {
    ++counts_[address];
    ++total_;
  }
  // One that was added.
  void Remove(const std::string& address) {
    const auto found = counts_.find(address);
    if (found == counts_.end()) return;
    if (--found->second == 0) counts_.erase(found);
    --total_;
  }
  int Of(const std::string& address) const {
    const auto found = counts_.find(address);
    return found == counts_.end() ? 0 : found->second;
  }
  std::size_t total() const { return total_; }

 private:
  std::unordered_map<std::string, int> counts_;  // no address with none
  std::size_t total_ = 0;
};

}  // namespace server
