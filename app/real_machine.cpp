// Wiring of the real back-ends, and the move of the local screen once the call kind is known.
#include "app/real_machine.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>

namespace app {

RealMachine::RealMachine() : line_(STDIN_FILENO, STDOUT_FILENO) {
  if (isatty(STDIN_FILENO) && isatty(STDOUT_FILENO)) {
    AttachConsoleTerminal(STDIN_FILENO);
  } else {
    keyboard_ = std::make_unique<platform::real::TerminalKeyboard>(-1);
  }
  Rewire();
}

RealMachine::~RealMachine() {
  DetachConsoleTerminal();
  if (named_console_fd_ >= 0) close(named_console_fd_);
}

void RealMachine::AttachConsoleTerminal(int fd) {
  display_ = std::make_unique<platform::real::TerminalDisplay>(fd == STDIN_FILENO ? STDOUT_FILENO
                                                                                 : fd);
  keyboard_ = std::make_unique<platform::real::TerminalKeyboard>(fd);
  keyboard_->Open();
  console_.SetDisplay(display_.get());
}

void RealMachine::DetachConsoleTerminal() {
  console_.SetDisplay(nullptr);
  if (display_) display_->Restore();
  if (keyboard_) keyboard_->Close();
  display_.reset();
  keyboard_ = std::make_unique<platform::real::TerminalKeyboard>(-1);
}

void RealMachine::Rewire() {
  dos_ = std::make_unique<platform::real::RealDos>(display_.get(), keyboard_.get());
  waiter_ = std::make_unique<platform::real::PollWaiter>(watched_line_, keyboard_.get());
  waiter_->SetBeforeWait([this] { console_.Flush(); });
}

void RealMachine::UseCallKind(bool local_call) {
  if (!local_call) {
    // stdin/stdout belong to the caller now.
    DetachConsoleTerminal();
    const char* named = std::getenv("BRAWLTON_CONSOLE");
    if (named != nullptr && *named != '\0') {
      // A console that cannot be opened leaves the call headless: stderr may be the
      // caller's line, so there is nowhere to say so.
      named_console_fd_ = open(named, O_RDWR | O_NOCTTY | O_CLOEXEC);
      if (named_console_fd_ >= 0) AttachConsoleTerminal(named_console_fd_);
    }
    watched_line_ = &line_;
  }
  Rewire();
}

platform::Platform RealMachine::io() {
  return platform::Platform{&clock_, &line_,      &console_,
                            keyboard_.get(), dos_.get(), waiter_.get()};
}

}  // namespace app
