// The floor of the benchmarks: the least a door on a terminal does, started the same way as
// the real one. It puts the terminal in raw mode, asks the ANSI question as the door's first
// bytes, and then waits in poll() and writes back every byte it reads, until the line ends.
#include <poll.h>
#include <termios.h>
#include <unistd.h>

int main() {
  termios saved{};
  const bool terminal = tcgetattr(0, &saved) == 0;
  termios raw = saved;
  cfmakeraw(&raw);
  if (terminal) tcsetattr(0, TCSANOW, &raw);
  if (write(1, "\x1b[6n", 4) != 4) return 1;
  char buffer[4096];
  for (;;) {
    pollfd line{0, POLLIN, 0};
    if (poll(&line, 1, -1) < 0) continue;
    ssize_t got = read(0, buffer, sizeof buffer);
    if (got <= 0 || write(1, buffer, static_cast<size_t>(got)) != got) break;
  }
  if (terminal) tcsetattr(0, TCSANOW, &saved);
  return 0;
}
