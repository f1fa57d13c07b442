// brawlton-sysop run in the test's own process, in a play folder and on a clock of the test's
// choosing (a simulated one lets days pass in a moment), with what it said.
#pragma once

#include <string>
#include <vector>

#include "platform/clock.h"
#include "support/play_folder.h"

namespace support {

struct SysopRun {
  int code;
  std::string out;
  std::string err;
};

// brawlton-sysop --init ARGS in `folder` (the working directory is restored after).
SysopRun RunSysopIn(const PlayFolder& folder, std::vector<std::string> args,
                    const platform::Clock& clock);

}  // namespace support
