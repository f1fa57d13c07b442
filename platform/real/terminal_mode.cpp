// The table of terminals the door has changed: at most a handful, kept in fixed storage so
// RestoreAll needs no allocation on an exit path.
#include "platform/real/terminal_mode.h"

#include <termios.h>
#include <unistd.h>

namespace platform::real {
namespace {

struct Changed {
  int fd = -1;
  int users = 0;
  bool line = false;       // a line user asked for the serial settings
  bool alternate = false;  // the alternate screen is shown
  struct termios saved {};
};

constexpr int kMaxTerminals = 8;
Changed changed[kMaxTerminals];

Changed* Find(int fd) {
  for (Changed& entry : changed) {
    if (entry.fd == fd && (entry.users > 0 || entry.alternate)) return &entry;
  }
  return nullptr;
}

Changed* FindOrAdd(int fd) {
  if (Changed* entry = Find(fd)) return entry;
  for (Changed& entry : changed) {
    if (entry.users == 0 && !entry.alternate) {
      entry = Changed{};
      entry.fd = fd;
      return &entry;
    }
  }
  return nullptr;
}

struct termios RawFrom(const struct termios& saved, bool line) {
  struct termios raw = saved;
  raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL |
                                        IXON | IXOFF | IXANY);
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  // Reads return at once with what is there; the waiter does the blocking in poll().
  raw.c_cc[VMIN] = 0;
  raw.c_cc[VTIME] = 0;
  if (line) {
    raw.c_iflag &= ~static_cast<tcflag_t>(INPCK);
    raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | CSTOPB);
    raw.c_cflag |= CS8 | CREAD | CRTSCTS;
  }
  return raw;
}

}  // namespace

bool EnterRawMode(int fd, RawMode mode) {
  if (fd < 0 || !isatty(fd)) return false;
  Changed* entry = FindOrAdd(fd);
  if (entry == nullptr) return false;
  if (entry->users == 0) {
    if (tcgetattr(fd, &entry->saved) != 0) return false;
    entry->line = false;
  }
  entry->users += 1;
  if (mode == RawMode::kLine) entry->line = true;
  // TCSANOW: waiting for output to drain could block on a caller who reads nothing.
  struct termios raw = RawFrom(entry->saved, entry->line);
  tcsetattr(fd, TCSANOW, &raw);
  return true;
}

void LeaveRawMode(int fd) {
  Changed* entry = Find(fd);
  if (entry == nullptr || entry->users == 0) return;
  entry->users -= 1;
  if (entry->users == 0) tcsetattr(fd, TCSANOW, &entry->saved);
}

void NoteAlternateScreen(int fd, bool shown) {
  Changed* entry = shown ? FindOrAdd(fd) : Find(fd);
  if (entry != nullptr) entry->alternate = shown;
}

void RestoreAll() {
  for (Changed& entry : changed) {
    if (entry.alternate) {
      entry.alternate = false;
      [[maybe_unused]] ssize_t written =
          write(entry.fd, kLeaveAlternateScreen, sizeof kLeaveAlternateScreen - 1);
    }
    if (entry.users > 0) {
      entry.users = 0;
      tcsetattr(entry.fd, TCSANOW, &entry.saved);
    }
  }
}

}  // namespace platform::real
