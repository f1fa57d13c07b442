// The drop-file readers: reading the BBS drop file that the configured path names
// (drop_format.h) into the door state at the start of a call. The writers of door/putsys hand
// the same file back.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "door/getsys/drop_format.h"

namespace door {

// What DOOR32.SYS says about the caller's line beyond the door state: how the caller is
// connected (line 1) and the descriptor the BBS handed the door (line 2), which the program
// needs to pick the line. Meaningful while `state.door32_format` is 1.
struct Door32Connection {
  // The format's own names; Linux BBSes write "local" (0) for remote callers as well.
  enum CommType : std::int16_t { kLocal = 0, kSerial = 1, kTelnet = 2 };
  std::int16_t comm_type = kLocal;  // -1: a line 1 that is none of the three
  std::int32_t handle = -1;
};
Door32Connection Door32Handle();

// Reads the drop file named by `state.drop_file_path` into the door state. Returns only when
// the file was read; otherwise it shows the failure on the local screen and ends the program
// (the configuration error, a refused file, or ReportError for a fault while reading).
void ReadDropFile();

// The files as found on disk by the last read (the configured path is upper case, the file
// system is not). Worked out again when the configured path changed since.
std::string ResolvedDropFilePath();
// The PCBOARD.SYS of a PCBoard call: the drop file itself, or the one beside a USERS.SYS.
std::string ResolvedPcboardSysPath();

}  // namespace door
