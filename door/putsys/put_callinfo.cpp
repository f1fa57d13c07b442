// The CALLINFO.BBS writer: 30 lines, the connect speed as the BBS's speed code, the time of
// the write on line 10, the lines the door did not interpret as they were read, then any lines
// the BBS wrote past the 30th.
#include <string>
#include <vector>

#include "door/putsys/putsys.h"
#include "door/vantry/files.h"
#include "door/vantry/kit.h"
#include "door/vantry/numbers.h"
#include "door/vantry/state.h"

namespace door {

namespace {

// The code of a speed by the BBS's table, or nothing when the speed has none.
std::string CodeOfSpeed(const std::string& speed) {
  if (speed == "2400") return "0";
  if (speed == "300") return "1";
  if (speed == "1200") return "2";
  if (speed == "9600") return "3";
  return std::string();
}

std::string SpeedLine() {
  if (state.connect_speed == "LOCAL") {
    std::string code = CodeOfSpeed(state.locked_speed);
    return code.empty() ? "3" : code;
  }
  std::string code = CodeOfSpeed(state.connect_speed);
  return code.empty() ? state.connect_speed : code;
}

}  // namespace

void WriteCallinfoBbs(const std::string& path) {
  const auto& kept = state.kept_lines;
  platform::TimeOfDay now = kit.io.clock->Now();
  std::vector<std::string> lines = {
      state.user_name,                                      // 1
      SpeedLine(),                                          // 2
      state.caller_city,                                    // 3
      PlainNumber(state.security_level),                    // 4
      PlainNumber(state.time_left),                         // 5
      state.graphics_text,                                  // 6
      state.password,                                       // 7
      PlainNumber(state.user_record),                       // 8
      PlainNumber(state.minutes_online),                    // 9
      TwoDigits(now.hours) + ":" + TwoDigits(now.minutes),  // 10
      state.logon_time,                                     // 11
      kept[12],                                             // 12
      BlankLedNumber(state.files_today),                    // 13
      BlankLedNumber(state.daily_k_limit),                  // 14
      BlankLedNumber(state.daily_k_total),                  // 15
      kept[16],                                             // 16
      state.home_phone,                                     // 17
      kept[18],                                             // 18
      state.expert_mode,                                    // 19
      state.protocol,                                       // 20
      state.last_scan_date,                                 // 21
      BlankLedNumber(state.times_on),                       // 22
      PlainNumber(state.page_length),                       // 23
      kept[24],                                             // 24
      PlainNumber(state.uploads_total),                     // 25
      PlainNumber(state.downloads_total),                   // 26
      kept[27],                                             // 27
      state.local_mode == 1 ? "LOCAL" : "REMOTE",           // 28
      state.com_port_text,                                  // 29
      kept[30],                                             // 30
  };
  lines.insert(lines.end(), state.extra_lines.begin(), state.extra_lines.end());
  WriteTextLines(path, lines);
}

}  // namespace door
