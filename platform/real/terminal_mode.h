// What the door changes on a terminal and must put back: the termios settings of every
// descriptor it puts in raw mode, and the alternate screen of a terminal display. Users of one
// terminal (the line and the keyboard on one descriptor when a call is tried by hand) share
// the settings saved by the first to enter; the last to leave puts them back exactly.
#pragma once

namespace platform::real {

// Shown by a terminal display: the alternate screen, the cursor home, no auto-wrap (so a glyph
// in the last column never scrolls the screen). Left: attributes reset, cursor shown, auto-wrap
// back on, the main screen as it was.
inline constexpr char kEnterAlternateScreen[] = "\x1b[?1049h\x1b[?7l";
inline constexpr char kLeaveAlternateScreen[] = "\x1b[0m\x1b[?25h\x1b[?7h\x1b[?1049l";

enum class RawMode {
  kConsole,  // keys byte by byte, no echo, no signals from keys; output untouched
  kLine,     // as kConsole, plus 8 data bits, no parity, one stop bit, CTS flow control and
             // no output processing; the speed stays as the BBS set it
};

// Saves the settings (first user only) and switches to raw mode. False when `fd` is not a
// terminal, which is no error: a socket or pipe has nothing to switch.
bool EnterRawMode(int fd, RawMode mode);
// Puts back the saved settings when the last user leaves. Never closes the descriptor, so the
// caller stays connected.
void LeaveRawMode(int fd);
// A display records that `fd` shows the alternate screen, so RestoreAll can leave it.
void NoteAlternateScreen(int fd, bool shown);
// Puts every terminal back (screen first, then settings). For atexit, std::terminate and the
// end of a call; calling it twice is harmless.
void RestoreAll();

}  // namespace platform::real
