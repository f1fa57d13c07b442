// The floor of the benchmarks: the least a door on a terminal does, started the same way as
// the real one. It puts the terminal in raw mode, asks the ANSI question as the door's first
// bytes, and then waits in poll() and writes back every byte it reads, until the line ends.
// Without a terminal, a caller's socket handed over as descriptor 3 (as DOOR32.SYS names it)
// is the line; otherwise standard input and output are.
#include <poll.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

int main() {
  struct stat three {};
  const bool socket = !isatty(0) && fstat(3, &three) == 0 && S_ISSOCK(three.st_mode);
  const int in = socket ? 3 : 0;
  const int out = socket ? 3 : 1;
  termios saved{};
  const bool terminal = tcgetattr(in, &saved) == 0;
  termios raw = saved;
  cfmakeraw(&raw);
  if (terminal) tcsetattr(in, TCSANOW, &raw);
  if (write(out, "\x1b[6n", 4) != 4) return 1;
  char buffer[4096];
  for (;;) {
    pollfd line{in, POLLIN, 0};
    if (poll(&line, 1, -1) < 0) continue;
    ssize_t got = read(in, buffer, sizeof buffer);
    if (got <= 0 || write(out, buffer, static_cast<size_t>(got)) != got) break;
  }
  if (terminal) tcsetattr(in, TCSANOW, &saved);
  return 0;
}
