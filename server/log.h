// The server's log: one line per event on standard error, with the local date and time. No
// password, hash or key ever goes into a line. Every text that came from outside (a name, an
// origin) is written as text::Quoted makes it, so that a caller cannot make a line say what
// the server did not (a ban tool reads the addresses after the names); a control byte that
// reached a line some other way is written as '?'.
#pragma once

#include <string_view>

namespace server {

void LogEvent(std::string_view text);

}  // namespace server
