// The back-off rule of failed logins.
#include "server/backoff.h"

#include <algorithm>
#include <cmath>

namespace server {

double Backoff::WaitFor(const std::string& address, double now) {
  const auto found = records_.find(address);
  if (found == records_.end()) return 0;
  const Record& record = found->second;
  if (now - record.last_failure >= kForgetAfter) {
    records_.erase(found);
    return 0;
  }
  if (record.failures < kFreeFailures) return 0;
  const double wait =
      std::min(kLongestWait, kFirstWait * std::pow(2.0, record.failures - kFreeFailures));
  return std::max(0.0, record.last_failure + wait - now);
}

void Backoff::Failed(const std::string& address, double now) {
  if (records_.size() >= kMostAddresses) Forget(now);
  Record& record = records_[address];
  if (now - record.last_failure >= kForgetAfter) record.failures = 0;
  record.failures = std::min(record.failures + 1, 64);
  record.last_failure = now;
}

void Backoff::Succeeded(const std::string& address) { records_.erase(address); }

void Backoff::Forgive(const std::string& address, int count) {
  const auto found = records_.find(address);
  if (found == records_.end()) return;
  found->second.failures -= count;
  if (found->second.failures <= 0) records_.erase(found);
}

// Makes room: the quiet addresses first, and when every one is recent, the oldest half.
void Backoff::Forget(double now) {
  std::erase_if(records_, [now](const auto& entry) {
    return now - entry.second.last_failure >= kForgetAfter;
  });
  if (records_.size() < kMostAddresses) return;
  double newest = 0;
  double oldest = now;
  for (const auto& [address, record] : records_) {
    newest = std::max(newest, record.last_failure);
    oldest = std::min(oldest, record.last_failure);
  }
  const double middle = (oldest + newest) / 2;
  std::erase_if(records_,
                [middle](const auto& entry) { return entry.second.last_failure <= middle; });
}

}  // namespace server
