// Opening a pseudo-terminal's master and naming its slave, safely from any thread.
#include "platform/real/pty_master.h"

#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

namespace platform::real {

PtyMaster OpenPtyMaster() {
  PtyMaster pty;
  pty.master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (pty.master < 0) throw std::runtime_error(std::string("posix_openpt: ") + strerror(errno));
  char name[128];
  if (grantpt(pty.master) < 0 || unlockpt(pty.master) < 0 ||
      ptsname_r(pty.master, name, sizeof name) != 0) {
    const int error = errno;
    close(pty.master);
    throw std::runtime_error(std::string("pseudo-terminal slave: ") + strerror(error));
  }
  pty.slave_name = name;
  return pty;
}

}  // namespace platform::real
