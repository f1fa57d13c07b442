// Log lines.
#include "server/log.h"

#include <cstdio>
#include <ctime>
#include <string>

namespace server {

void LogEvent(std::string_view text) {
  char stamp[32] = "";
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  if (localtime_r(&now, &local) != nullptr) {
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
  }
  std::string line = std::string(stamp) + " brawlton-server: ";
  for (unsigned char c : text) line.push_back(c < 0x20 || c == 0x7F ? '?' : static_cast<char>(c));
  line.push_back('\n');
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

}  // namespace server
