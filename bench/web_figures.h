// The web listener's figures, each measured on the real server with real doors behind it:
// the key-to-echo latency from a WebSocket through the server to the door and back, against
// the same door on a pty of its own in the same run, and the server's CPU with many web
// players idle in their calls.
#pragma once

#include "table.h"

namespace bench {

// `keys` keys at the ring-name prompt, one at a time, over the WebSocket and on a pty.
void WebKeyToEcho(Table& table, int keys);
// `players` web players parked at the first question for `seconds`: the server's CPU.
void WebIdlePlayers(Table& table, int players, double seconds);

}  // namespace bench
