// How the server's own texts count things, so that a number and its noun agree: "1 call",
// "2 calls", "no calls"; and the texts built on it that a caller or the log reads.
#pragma once

#include <string>
#include <string_view>

namespace server {

// `count` and the noun in the form that agrees with it; 0 is "no" and the plural.
std::string Counted(long long count, std::string_view one, std::string_view many);

// What a caller hears when every node of a server of `nodes` is taken.
std::string NodesBusyText(int nodes);
// The log line of a stop with `calls` calls still running.
std::string StoppingLogText(std::size_t calls);

// What every caller hears when the server stops.
inline constexpr std::string_view kStoppingText = "The server is stopping; your wrestler is saved.";

}  // namespace server
