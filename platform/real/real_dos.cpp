// The sysop's shell: fork and exec on the console terminal, with the door's terminal settings
// and signal handling set aside while it runs.
#include "platform/real/real_dos.h"

#include <errno.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/real/terminal_display.h"
#include "platform/real/terminal_keyboard.h"

namespace platform::real {
namespace {

// The sysop's shell, or null when none is named.
const char* ShellPath() {
  const char* shell = getenv("BRAWLTON_SHELL");
  return shell != nullptr && shell[0] != '\0' ? shell : nullptr;
}

// In the child: the console terminal as stdin, stdout and stderr, default signal handling.
[[noreturn]] void ExecShell(int input_fd, int output_fd, const char* shell) {
  if (input_fd != 0) dup2(input_fd, 0);
  if (output_fd != 1) dup2(output_fd, 1);
  if (output_fd != 2) dup2(output_fd, 2);
  for (int number : {SIGPIPE, SIGINT, SIGQUIT, SIGTTOU, SIGHUP, SIGTERM}) signal(number, SIG_DFL);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  char* argv[] = {const_cast<char*>(shell), nullptr};
  execvp(shell, argv);
  static constexpr char kFailed[] = "Cannot start the command shell.\r\n";
  [[maybe_unused]] ssize_t written = write(2, kFailed, sizeof kFailed - 1);
  _exit(127);
}

}  // namespace

RealDos::RealDos(TerminalDisplay* display, TerminalKeyboard* keyboard)
    : display_(display), keyboard_(keyboard) {}

void RealDos::Bell() {
  if (display_ != nullptr) display_->Bell();
}

bool RealDos::HasShell() const { return ShellPath() != nullptr; }

void RealDos::RunShell() {
  const char* shell = ShellPath();
  if (shell == nullptr || display_ == nullptr || display_->fd() < 0) return;
  int output_fd = display_->fd();
  int input_fd = keyboard_ != nullptr && keyboard_->fd() >= 0 ? keyboard_->fd() : output_fd;

  bool keys_open = keyboard_ != nullptr && keyboard_->IsOpen();
  display_->Restore();
  if (keys_open) keyboard_->Close();
  // As system() does: the sysop's Ctrl-C and Ctrl-\ in the shell are not for the door.
  struct sigaction ignore {};
  struct sigaction old_int {};
  struct sigaction old_quit {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGINT, &ignore, &old_int);
  sigaction(SIGQUIT, &ignore, &old_quit);

  pid_t child = fork();
  if (child == 0) ExecShell(input_fd, output_fd, shell);
  if (child > 0) {
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
  }

  // A shell with job control may have left its own process group in the foreground; taking
  // the terminal back from the background would stop the door without SIGTTOU ignored.
  struct sigaction old_ttou {};
  sigaction(SIGTTOU, &ignore, &old_ttou);
  if (tcgetpgrp(output_fd) >= 0) tcsetpgrp(output_fd, getpgrp());
  sigaction(SIGTTOU, &old_ttou, nullptr);
  sigaction(SIGINT, &old_int, nullptr);
  sigaction(SIGQUIT, &old_quit, nullptr);
  if (keys_open) keyboard_->Open();
  display_->Invalidate();
}

}  // namespace platform::real
