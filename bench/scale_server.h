// brawlton-server at scale, beside what a host would otherwise put in front of a door: many
// players at once on every way in (telnet with the socket handed over, telnet through the
// door's terminal in UTF-8, SSH, the web), each way against the peers installed on this
// machine (inetutils telnetd, a socat pty launcher, OpenSSH's sshd with a ForceCommand,
// websocketd in binary mode through socat), every path running the same floor door. Each
// figure is printed as a ratio to the best peer's.
#pragma once

#include <set>
#include <string>

#include "table.h"

namespace bench {

struct ScaleServerOptions {
  int typing = 200;     // players typing a key a second, on each way in
  int idle = 2000;      // players idle in their calls, half web, half telnet
  double seconds = 60;  // the typing and the idle windows
  int rounds = 2;       // the typing window in this many turns per path, interleaved
  int burst = 100;      // logins at once
  // The ways in that type ("telnet-pc", "telnet-utf8", "ssh", "web"); empty: all of them.
  std::set<std::string> ways;
};

void ScaleServer(Table& table, const ScaleServerOptions& options);

}  // namespace bench
