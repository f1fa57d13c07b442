// `brawlton-sysop league ...`: the board's membership of a Brawlton League (league/), its
// score packets out and the tables in, the hub's members and seasons.
#pragma once

#include <string>
#include <vector>

#include "platform/clock.h"
#include "sysop/commands.h"

namespace sysop {

// The words after "league"; returns the exit code (kExitFound when a file was refused).
int League(const std::vector<std::string>& args, Terminal& terminal, const platform::Clock& clock);

}  // namespace sysop
