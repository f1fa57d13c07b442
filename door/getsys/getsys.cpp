// Running the drop-file reader that the configured path's format (drop_format.cpp) chooses, and
// the frame every reader runs in: a fault while reading is reported by ReportError, a refused
// file gets its message, and either way the program ends before anything reaches the caller.
#include "door/getsys/getsys.h"

#include <string>

#include "door/getsys/fields.h"
#include "door/getsys/readers.h"
#include "door/vantry/files.h"
#include "door/vantry/kit.h"
#include "door/vantry/numbers.h"
#include "door/vantry/state.h"
#include "door/vantry/vantry.h"

namespace door {

namespace {

// Every text the door takes from a drop file (and the configuration file's names), with its
// control characters as "?". The password is left as read: the door never shows or stores
// it, it only hands it back to the BBS. Kept lines go back to the BBS as they were.
void MakeTextsPrintable() {
  for (std::string* text : {&state.user_name,       &state.first_name,       &state.last_name,
                            &state.caller_city,     &state.home_phone,       &state.data_phone,
                            &state.bbs_name,        &state.sysop_first_name, &state.sysop_last_name,
                            &state.sysop_name,      &state.connect_speed,    &state.locked_speed,
                            &state.com_port_text,   &state.graphics_text,    &state.network_text,
                            &state.expert_mode,     &state.protocol,         &state.last_call_date,
                            &state.expiration_date, &state.last_scan_date,   &state.logon_time,
                            &state.user_comment,    &state.node_chat_status, &state.sysop_next}) {
    *text = fields::Printable(std::move(*text));
  }
}

// Location numbers of the error log, one for each reader.
std::int16_t LocationOf(DropFormat format) {
  switch (format) {
    case DropFormat::kPcboardSys:
      return 1410;
    case DropFormat::kUsersSys:
      return 1420;
    case DropFormat::kDoorSys:
      return 1430;
    case DropFormat::kDoor32Sys:
      return 1460;
    case DropFormat::kCallinfoBbs:
      return 1440;
    case DropFormat::kDorinfoDef:
      return 1450;
    case DropFormat::kNone:
      break;
  }
  return 0;
}

[[noreturn]] void ConfigurationError() {
  LocalBell();
  LocalPrint("", 15, true);
  LocalPrint("Configuration error!  You must specify the path to one of the following:", 15, true);
  LocalPrint("USER.SYS, PCBOARD.SYS, DOOR.SYS, DOOR32.SYS, CALLINFO.BBS or DORINFOx.DEF", 15, true);
  LocalWait(2, false);
  throw CallEnded{kExitNoStart};
}

void RunReader(DropFormat format) {
  switch (format) {
    case DropFormat::kPcboardSys:
      ReadPcboardSys();
      return;
    case DropFormat::kUsersSys:
      ReadUsersSys();
      return;
    case DropFormat::kDoorSys:
      ReadDoorSys();
      return;
    case DropFormat::kDoor32Sys:
      ReadDoor32Sys();
      return;
    case DropFormat::kCallinfoBbs:
      ReadCallinfoBbs();
      return;
    case DropFormat::kDorinfoDef:
      ReadDorinfoDef();
      return;
    case DropFormat::kNone:
      break;
  }
  ConfigurationError();
}

}  // namespace

std::vector<std::string> ReadTextDropFile(std::uint8_t refusal_attribute, double refusal_seconds) {
  const std::string path = ResolvePath(state.drop_file_path);
  RememberResolvedPaths(state.drop_file_path, path, std::string());
  long long size = FileSize(path);
  if (size >= 0 && size < kMinTextDropFile) {
    throw DropFileRefused{"Error reading " + state.drop_file_path, refusal_attribute,
                          refusal_seconds};
  }
  return ReadTextLines(path);
}

std::string RemoteSpeed(std::string speed) { return speed == "LOCAL" ? "REMOTE" : speed; }

void KeepExtraLines(const std::vector<std::string>& lines, std::size_t format_lines) {
  state.extra_lines.clear();
  if (lines.size() > format_lines) {
    state.extra_lines.assign(lines.begin() + static_cast<std::ptrdiff_t>(format_lines),
                             lines.end());
  }
}

void TakeCallFromClock() {
  platform::TimeOfDay now = kit.io.clock->Now();
  state.logon_time = TwoDigits(now.hours) + ":" + TwoDigits(now.minutes);
  state.logon_minute = fields::MinuteOfTimeText(state.logon_time);
  state.times_on = 1;
  state.last_call_date = "01-01-80";
}

void ReadDropFile() {
  DropFormat format = ChooseDropFile(state.drop_file_path);
  if (format == DropFormat::kNone) ConfigurationError();
  try {
    RunReader(format);
    MakeTextsPrintable();
  } catch (const RuntimeFault& fault) {
    ReportError(fault.error_number, fault.location != 0 ? fault.location : LocationOf(format));
  } catch (const DropFileRefused& refused) {
    LocalBell();
    LocalPrint(refused.text, refused.attribute, true);
    LocalWait(refused.seconds, true);
    throw CallEnded{kExitNoStart};
  } catch (const DropFileSilentEnd&) {
    throw CallEnded{kExitNoStart};
  }
}

}  // namespace door
