// The bytes terminals send for the keys that have no character: the arrows, Home and F1-F10 as
// xterm (normal and application cursor modes), vt220 and the Linux console send them (their
// terminfo entries), the rxvt and modifier forms beside them, the BBS terminals' 8-bit CSI and
// DoorWay's NUL and scan code, and a terminal's late reply to the cursor-position request.
// Tests press them as a caller who reaches for the wrong keys. (A DoorWay pair is never the
// first: a NUL right after a CR is telnet's ENTER.)
#pragma once

#include <string>
#include <string_view>

namespace support {

struct TerminalKey {
  const char* terminal;
  const char* key;
  std::string_view bytes;
};

inline constexpr TerminalKey kTerminalKeys[] = {
    {"xterm, vt220, linux", "up", "\x1b[A"},
    {"xterm, vt220, linux", "down", "\x1b[B"},
    {"xterm, vt220, linux", "right", "\x1b[C"},
    {"xterm, vt220, linux", "left", "\x1b[D"},
    {"xterm", "home", "\x1b[H"},
    {"xterm application", "up", "\x1bOA"},
    {"xterm application", "down", "\x1bOB"},
    {"xterm application", "right", "\x1bOC"},
    {"xterm application", "left", "\x1bOD"},
    {"xterm application", "home", "\x1bOH"},
    {"xterm, vt220", "F1", "\x1bOP"},
    {"xterm, vt220", "F2", "\x1bOQ"},
    {"xterm, vt220", "F3", "\x1bOR"},
    {"xterm, vt220", "F4", "\x1bOS"},
    {"xterm", "F5", "\x1b[15~"},
    {"xterm, vt220, linux", "F6", "\x1b[17~"},
    {"xterm, vt220, linux", "F7", "\x1b[18~"},
    {"xterm, vt220, linux", "F8", "\x1b[19~"},
    {"xterm, vt220, linux", "F9", "\x1b[20~"},
    {"xterm, vt220, linux", "F10", "\x1b[21~"},
    {"xterm", "shift-F1", "\x1b[1;2P"},
    {"xterm", "ctrl-up", "\x1b[1;5A"},
    {"linux, vt220 (Find)", "home", "\x1b[1~"},
    {"rxvt, putty", "F1-F4", "\x1b[11~\x1b[12~\x1b[13~\x1b[14~"},
    {"rxvt", "home", "\x1b[7~"},
    {"linux", "F1", "\x1b[[A"},
    {"linux", "F2", "\x1b[[B"},
    {"linux", "F3", "\x1b[[C"},
    {"linux", "F4", "\x1b[[D"},
    {"linux", "F5", "\x1b[[E"},
    {"BBS terminal, 8-bit CSI", "up",
     "\x9b"
     "A"},
    {"BBS terminal, 8-bit CSI", "F5",
     "\x9b"
     "15~"},
    {"BBS terminal, 8-bit CSI", "F1-F2",
     "\x9b"
     "11~\x9b"
     "12~"},
    {"DoorWay", "F1", {"\0;", 2}},
    {"DoorWay", "F2", {"\0<", 2}},
    {"DoorWay", "F5", {"\0?", 2}},
    {"DoorWay", "F8", {"\0B", 2}},
    {"DoorWay", "home", {"\0G", 2}},
    {"DoorWay", "up", {"\0H", 2}},
    {"DoorWay", "right", {"\0M", 2}},
    {"any", "cursor-position reply", "\x1b[24;80R"},
};

// Every key of the table once, one after the other.
inline std::string AllTerminalKeys() {
  std::string bytes;
  for (const TerminalKey& key : kTerminalKeys) bytes.append(key.bytes);
  return bytes;
}

}  // namespace support
