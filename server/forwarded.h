// The address a trusted proxy (a TLS proxy in front of the web listener) says its client has:
// the last entry of the Forwarded header's "for=" values, or when there is none the last entry
// of X-Forwarded-For, which is the one the proxy itself added (earlier entries come from the
// client and prove nothing). Only a plain IPv4 or IPv6 address is taken ("for=" may quote it,
// bracket an IPv6 one and add a port); anything else (a name, "unknown", an obfuscated
// identifier, a malformed list) gives nothing, and the connection keeps the proxy's address.
// Pure: header values in, an address out.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace server {

// `forwarded` and `x_forwarded_for`: every line of that header, in the order received.
std::optional<std::string> ForwardedAddress(const std::vector<std::string>& forwarded,
                                            const std::vector<std::string>& x_forwarded_for);

}  // namespace server
