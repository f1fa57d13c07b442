// The figures of brawlton-server, each against the door reached directly on a pseudo-terminal
// in the same run: the key-to-echo latency through the server over telnet (the socket handed
// to the door) and SSH (carried through the door's terminal), the server's own CPU and memory
// with many idle calls, how many Argon2id logins a second one core checks, and a player's
// login beside a flood of wrong ones.
#pragma once

#include "table.h"

namespace bench {

// `keys` keys typed one at a time at the ring-name prompt on each line, each when the last
// echo came.
void ServerKeyToEcho(Table& table, int keys);
// `calls` linked-board callers over rlogin idle at the first question for `seconds`.
void ServerIdleCalls(Table& table, int calls, double seconds);
// The account check of a login, `logins` times.
void ServerLogins(Table& table, int logins);
// A player's login over telnet (connect to the door's first question) while one other address
// floods `per_second` wrong logins, and the server's CPU during the flood.
void ServerLoginDuringFlood(Table& table, int per_second);

}  // namespace bench
