// The whole-process figures of the real door, each measured on pseudo-terminals and added to
// the table: the CPU and the wake-ups of a door idle at a prompt, the key-to-echo latency and
// the looks at the carrier per key, a flood of typed keys, the time from start to the ANSI
// query, the CPU and the peak memory of whole calls, and many nodes parked at once and then
// all answering. The first four are measured in the same run on the floor door too (raw
// mode, read, write back), started the same way, and shown beside the door's as a ratio.
#pragma once

#include "table.h"

namespace bench {

// `seconds` at the first question; rows for the first 30 s and for the whole time.
void IdleAtPrompt(Table& table, double seconds);
// `keys` keys typed one at a time at the ring-name prompt, each sent when the last echo came;
// then the door's looks at the carrier for each key, counted by strace.
void KeyToEcho(Table& table, int keys);
// `kib` KiB typed at once at the ring-name prompt: the door's CPU time for them.
void Flood(Table& table, int kib);
// `runs` starts of the door, each to the ANSI query on its line.
void StartToQuery(Table& table, int runs);
// Two scripted whole calls, each played `repeats` times (all at once, each in its own folder):
// their CPU and peak memory.
void WholeCalls(Table& table, int repeats);
// `nodes` doors in one folder parked at the first question for `parked_seconds`, then all
// answering at once and playing a short call to its end.
void ManyNodes(Table& table, int nodes, double parked_seconds);

}  // namespace bench
