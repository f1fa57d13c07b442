// The signals a BBS sends a door. SIGPIPE is ignored, so a write to a closed line fails with
// EPIPE instead of killing the door. SIGHUP and SIGTERM never kill it either: they set the
// hang-up flag and write a byte to a self-pipe that the waiter polls, so a wait ends at once
// and the call ends in an orderly way with the drop file written back. SIGTTOU is ignored so
// that changing the terminal's settings never stops the door.
#pragma once

namespace platform::real {

// Installs the handlers and creates the self-pipe; calling it again does nothing.
void InstallSignalHandlers();
// True once SIGHUP or SIGTERM has arrived (it stays true).
bool HangupSignalled();
// The number of the last hang-up signal, 0 when none came.
int LastHangupSignal();
// The self-pipe's read end (non-blocking), readable after a hang-up signal; -1 before
// InstallSignalHandlers().
int SignalPipeFd();
// Empties the self-pipe once its wake-up has been seen.
void DrainSignalPipe();

}  // namespace platform::real
