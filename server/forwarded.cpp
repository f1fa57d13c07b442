// The proxy headers' client address.
#include "server/forwarded.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <cctype>

#include "text/ascii.h"

namespace server {
namespace {

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// The last comma-separated entry of all the lines of a header.
std::string_view LastEntry(const std::vector<std::string>& lines) {
  for (auto line = lines.rbegin(); line != lines.rend(); ++line) {
    const std::string_view text = *line;
    const auto comma = text.rfind(',');
    const std::string_view last =
        Trimmed(comma == std::string_view::npos ? text : text.substr(comma + 1));
    if (!last.empty()) return last;
  }
  return {};
}

// A numeric address as the server writes addresses (an IPv4 one mapped into IPv6 as IPv4).
std::optional<std::string> Numeric(std::string_view text) {
  const std::string address(text);
  in_addr v4{};
  if (inet_pton(AF_INET, address.c_str(), &v4) == 1) return address;
  in6_addr v6{};
  if (inet_pton(AF_INET6, address.c_str(), &v6) != 1) return std::nullopt;
  char shown[INET6_ADDRSTRLEN] = "";
  if (IN6_IS_ADDR_V4MAPPED(&v6)) {
    inet_ntop(AF_INET, &v6.s6_addr[12], shown, sizeof shown);
  } else {
    inet_ntop(AF_INET6, &v6, shown, sizeof shown);
  }
  return std::string(shown);
}

// One "for=" value: unquoted, an IPv6 address out of its brackets, a port dropped.
std::optional<std::string> ForValue(std::string_view value) {
  if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
    value = value.substr(1, value.size() - 2);
  }
  if (!value.empty() && value.front() == '[') {
    const auto close = value.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    return Numeric(value.substr(1, close - 1));
  }
  if (const auto colon = value.find(':');
      colon != std::string_view::npos && value.find(':', colon + 1) == std::string_view::npos) {
    value = value.substr(0, colon);  // IPv4 and a port
  }
  return Numeric(value);
}

}  // namespace

std::optional<std::string> ForwardedAddress(const std::vector<std::string>& forwarded,
                                            const std::vector<std::string>& x_forwarded_for) {
  if (!forwarded.empty()) {
    // The last element, then its "for" parameter among those split by ';'.
    std::string_view element = LastEntry(forwarded);
    while (!element.empty()) {
      const auto semicolon = element.find(';');
      const std::string_view pair = Trimmed(element.substr(0, semicolon));
      element =
          semicolon == std::string_view::npos ? std::string_view() : element.substr(semicolon + 1);
      const auto equals = pair.find('=');
      if (equals == std::string_view::npos) continue;
      if (text::UpperCase(Trimmed(pair.substr(0, equals))) == "FOR") {
        return ForValue(Trimmed(pair.substr(equals + 1)));
      }
    }
    return std::nullopt;
  }
  const std::string_view last = LastEntry(x_forwarded_for);
  if (last.empty()) return std::nullopt;
  return Numeric(last);
}

}  // namespace server
