// The readers of each drop-file format, apart from the frame that shows their failures. Each
// reads `state.drop_file_path`, sets its format flags and fills the door state; it ends by
// throwing RuntimeFault (a file fault or too few lines), DropFileRefused (a file too short to
// be a drop file) or DropFileSilentEnd (a PCBOARD.SYS without a connect speed).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace door {

// The file is refused: beep, `text` in `attribute` on the local screen, a wait of `seconds`
// that a local key cuts short, end of the program.
struct DropFileRefused {
  std::string text;
  std::uint8_t attribute = 15;
  double seconds = 0;
};

// The program ends at once without a message.
struct DropFileSilentEnd {};

void ReadDoorSys();
void ReadDoor32Sys();
void ReadCallinfoBbs();
void ReadDorinfoDef();
void ReadPcboardSys();
void ReadUsersSys();

// Text drop files shorter than this are refused.
inline constexpr long long kMinTextDropFile = 12;

// The start every text reader shares: finds `state.drop_file_path` on disk and remembers it for
// the write-back, refuses a file shorter than kMinTextDropFile ("Error reading " and the path,
// in `refusal_attribute`, for `refusal_seconds`) and reads its lines.
std::vector<std::string> ReadTextDropFile(std::uint8_t refusal_attribute, double refusal_seconds);
// PCBoard record files shorter than this are refused.
inline constexpr long long kMinPcboardRecordFile = 128;

// The connect speed of a remote call as the drop file gives it. "LOCAL" marks a local call
// (the door's local mode follows it), so a remote call whose speed text reads so is "REMOTE".
std::string RemoteSpeed(std::string speed);

// Keeps the lines of a text drop file past its format's `format_lines` for the write-back.
void KeepExtraLines(const std::vector<std::string>& lines, std::size_t format_lines);

// For the formats that say nothing about the caller's logon and earlier calls: the logon time is
// the time the door started (HH:MM) and `logon_minute` from it, `times_on` 1 and
// `last_call_date` "01-01-80".
void TakeCallFromClock();

// Finds `path` on a case-sensitive file system. BBSes and sysops name drop files in any case
// and the configured path is upper-cased, so when the path does not exist as written, each
// component is looked up in its directory without regard to case. Components found nowhere
// stay as written, so that opening the path raises the fault of a missing file or directory.
std::string ResolvePath(const std::string& path);

// The PCBOARD.SYS beside a USERS.SYS: the path without its last 9 characters, then
// "PCBOARD.SYS".
std::string PcboardSysPathFor(const std::string& users_sys_path);
// PCBOARD.DAT of a PCBOARD.SYS path: its last three characters replaced by "DAT".
std::string PcboardDatPathFor(const std::string& pcboard_sys_path);

// What the readers found on disk, kept for the write-back.
void RememberResolvedPaths(const std::string& configured, const std::string& drop_file,
                           const std::string& pcboard_sys);

}  // namespace door
