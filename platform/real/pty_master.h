// A new pseudo-terminal's master side and the name of its slave, for whoever gives a door its
// terminal (the server, the tests' harnesses). The slave's name is taken with ptsname_r:
// ptsname's one static buffer hands a thread another thread's terminal when several start
// doors at once, and the child then cannot make its session its own.
#pragma once

#include <string>

namespace platform::real {

struct PtyMaster {
  int master = -1;  // O_RDWR | O_NOCTTY | O_CLOEXEC
  std::string slave_name;
};

// Throws std::runtime_error naming the step that failed.
PtyMaster OpenPtyMaster();

}  // namespace platform::real
