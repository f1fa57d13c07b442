// Signal handlers of the door: a flag and a self-pipe, nothing else happens inside a handler.
#include "platform/real/signals.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

namespace platform::real {
namespace {

volatile sig_atomic_t hangup_signal = 0;
int pipe_fds[2] = {-1, -1};

void OnHangup(int signal_number) {
  int saved_errno = errno;
  hangup_signal = signal_number;
  if (pipe_fds[1] >= 0) {
    char byte = 'h';
    // A full pipe already holds a wake-up; the result does not matter.
    [[maybe_unused]] ssize_t written = write(pipe_fds[1], &byte, 1);
  }
  errno = saved_errno;
}

void Catch(int signal_number) {
  struct sigaction action {};
  action.sa_handler = OnHangup;
  sigemptyset(&action.sa_mask);
  // No SA_RESTART: a write or wait blocked on a dead line returns with EINTR.
  action.sa_flags = 0;
  sigaction(signal_number, &action, nullptr);
}

}  // namespace

void InstallSignalHandlers() {
  if (pipe_fds[0] >= 0) return;
  if (pipe2(pipe_fds, O_NONBLOCK | O_CLOEXEC) != 0) {
    pipe_fds[0] = pipe_fds[1] = -1;
  }
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, nullptr);
  // A door started in a background process group still sets up and restores its terminal
  // instead of being stopped by the terminal driver.
  sigaction(SIGTTOU, &ignore, nullptr);
  Catch(SIGHUP);
  Catch(SIGTERM);
}

bool HangupSignalled() { return hangup_signal != 0; }

int LastHangupSignal() { return hangup_signal; }

int SignalPipeFd() { return pipe_fds[0]; }

void DrainSignalPipe() {
  if (pipe_fds[0] < 0) return;
  char bytes[64];
  while (read(pipe_fds[0], bytes, sizeof bytes) > 0) {
  }
}

}  // namespace platform::real
