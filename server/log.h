// The server's log: one line per event on standard error, with the local date and time. No
// password, hash or key ever goes into a line; names and addresses are cleaned before they
// are written.
#pragma once

#include <string_view>

namespace server {

void LogEvent(std::string_view text);

}  // namespace server
