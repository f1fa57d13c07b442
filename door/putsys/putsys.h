// The drop-file writers: at the end of a call the drop file that was read goes back to the BBS
// with the values the call changed. The text formats are written anew with CR LF line ends;
// the PCBoard records are written back over the records that were read.
#pragma once

#include <string>

namespace door {

// Chooses the writer by the format flags (USERS.SYS, PCBoard, CALLINFO.BBS, DORINFOx.DEF,
// DOOR.SYS, the first set wins) and writes the file; DOOR32.SYS is left as it is (the format
// has no write-back); without a flag it says "Error writing " and the path on the local screen.
// A failed write throws RuntimeFault for the error trap.
void WriteBackDropFile();

// The writers of each format, to the given file.
void WriteDoorSys(const std::string& path);
void WriteCallinfoBbs(const std::string& path);
void WriteDorinfoDef(const std::string& path);
void WritePcboardSys(const std::string& path);
void WriteUsersSys(const std::string& path);

}  // namespace door
