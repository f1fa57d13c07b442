// A new pseudo-terminal's master side and the name of its slave, for the harnesses that give a
// door or a test its terminal. The tests start doors from many threads at once, so the slave's
// name is taken with ptsname_r: ptsname's one static buffer handed a thread another thread's
// terminal, whose session the child then could not make its own.
#pragma once

#include <string>

namespace support {

struct PtyMaster {
  int master = -1;  // O_RDWR | O_NOCTTY | O_CLOEXEC
  std::string slave_name;
};

// Throws std::runtime_error naming the step that failed.
PtyMaster OpenPtyMaster();

}  // namespace support
