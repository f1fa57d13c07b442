// Failed logins, counted per key (an address, or an account's name): after kFreeFailures
// failures a key must wait before its next try, the wait doubling with each further failure
// up to five minutes; a key that keeps quiet for a quarter of an hour is forgotten. Time is
// passed in (seconds on a steady clock), so the rule is tested without waiting.
#pragma once

#include <string>
#include <unordered_map>

namespace server {

class Backoff {
 public:
  static constexpr int kFreeFailures = 3;
  static constexpr double kFirstWait = 5;
  static constexpr double kLongestWait = 300;
  static constexpr double kForgetAfter = 900;
  static constexpr std::size_t kMostAddresses = 10000;

  // Seconds `address` must still wait before a try; 0 when it may try now.
  double WaitFor(const std::string& address, double now);
  void Failed(const std::string& address, double now);
  void Succeeded(const std::string& address);
  // Takes back `count` failures that turned out to be none.
  void Forgive(const std::string& address, int count);

 private:
  struct Record {
    int failures = 0;
    double last_failure = 0;
  };
  void Forget(double now);
  std::unordered_map<std::string, Record> records_;
};

}  // namespace server
