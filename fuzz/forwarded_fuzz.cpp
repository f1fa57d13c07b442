// A trusted proxy's headers as a client may have shaped them (the proxy passes on what the
// client sent before its own entry): the input's lines, each starting with 'F' for a Forwarded
// line or anything else for an X-Forwarded-For line. The address taken is always a plain
// numeric address (never a name, a quote or a control byte that could reach the log).
#include <arpa/inet.h>
#include <netinet/in.h>

#include <algorithm>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "server/forwarded.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> forwarded;
  std::vector<std::string> x_forwarded_for;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = std::min(text.find('\n', at), text.size());
    const std::string line = text.substr(at, end - at);
    if (!line.empty()) (line[0] == 'F' ? forwarded : x_forwarded_for).push_back(line.substr(1));
    at = end + 1;
  }
  const auto address = server::ForwardedAddress(forwarded, x_forwarded_for);
  if (!address) return 0;
  in_addr v4{};
  in6_addr v6{};
  if (inet_pton(AF_INET, address->c_str(), &v4) != 1 &&
      inet_pton(AF_INET6, address->c_str(), &v6) != 1) {
    __builtin_trap();
  }
  return 0;
}
