// A flood of wrong logins against the real server, as one hostile host sends them: from the
// loopback address `from`, `per_second` connections a second, each typing a name and a wrong
// password at once and closing a moment later without reading the answer. It runs on a thread of
// its own from construction until destruction; connections the server's queue has no room for are
// counted as tried all the same.
#pragma once

#include <atomic>
#include <string>
#include <thread>

namespace support {

class LoginFlood {
 public:
  LoginFlood(int port, std::string from, int per_second);
  ~LoginFlood();
  LoginFlood(const LoginFlood&) = delete;
  LoginFlood& operator=(const LoginFlood&) = delete;
  int sent() const { return sent_; }

 private:
  void Run(int port, std::string from, int per_second);
  std::atomic<bool> stop_{false};
  std::atomic<int> sent_{0};
  std::thread thread_;
};

}  // namespace support
