// The scripted callers of the benchmarks, shared by the calls on a pseudo-terminal and the
// simulated ones: each step waits for a text the door sends and types the answer. The texts
// are chosen so that they stand whole both in the raw bytes on the line and on the decoded
// screen (a highlighted word is split by colour sequences on the line).
#pragma once

#include <string>
#include <vector>

#include "pty_node.h"

namespace bench {

// A new player the whole road: the help file's first page, enrolment, one set of squats, the
// weight gate declined, the top ten declined.
std::vector<ScriptStep> NewPlayerCall();
// A returning player heavy enough for the ring: a match of ten holds, then "22", the top-ten
// list shown. The roster must hold the caller's record with a weight of 250 or more.
std::vector<ScriptStep> ReturningPlayerCall();
// The shortest call of a new player: enrolment, weight training declined, top ten declined.
std::vector<ScriptStep> QuickNewPlayerCall();
// Everything before the ring-name prompt of a new player (an answer without a length limit).
std::vector<ScriptStep> UpToRingName();

// The first question of every call, where idle doors are parked.
inline constexpr char kFirstQuestion[] = "music capabilities? ";
inline constexpr char kRingNamePrompt[] = "Tough Guy? ";

}  // namespace bench
