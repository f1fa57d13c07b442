// The DOOR.SYS writer: 52 lines, numbers plain, flags "Y" or "N", the lines the door did not
// interpret written back as the reader holds them (trimmed, or as numbers), then any lines the
// BBS wrote past the 52nd.
#include <string>
#include <vector>

#include "door/putsys/putsys.h"
#include "door/vantry/files.h"
#include "door/vantry/numbers.h"
#include "door/vantry/state.h"

namespace door {

void WriteDoorSys(const std::string& path) {
  const auto& kept = state.kept_lines;
  auto flag = [](bool set) { return std::string(set ? "Y" : "N"); };
  std::vector<std::string> lines = {
      state.com_port_text,                 // 1
      kept[2],                             // 2
      kept[3],                             // 3
      PlainNumber(state.node_number),      // 4
      state.locked_speed,                  // 5
      flag(state.local_display == -1),     // 6
      flag(state.printer_on == -1),        // 7
      flag(state.page_bell == -1),         // 8
      flag(state.caller_alarm == -1),      // 9
      state.user_name,                     // 10
      state.caller_city,                   // 11
      state.home_phone,                    // 12
      state.data_phone,                    // 13
      state.password,                      // 14
      PlainNumber(state.security_level),   // 15
      PlainNumber(state.times_on),         // 16
      state.last_call_date,                // 17
      kept[18],                            // 18
      PlainNumber(state.time_left),        // 19
      state.graphics_text,                 // 20
      PlainNumber(state.page_length),      // 21
      state.expert_mode,                   // 22
      kept[23],                            // 23
      kept[24],                            // 24
      state.expiration_date,               // 25
      PlainNumber(state.user_record),      // 26
      state.protocol,                      // 27
      PlainNumber(state.uploads_total),    // 28
      PlainNumber(state.downloads_total),  // 29
      PlainNumber(state.daily_k_total),    // 30
      PlainNumber(state.daily_k_limit),    // 31
      kept[32],                            // 32
      kept[33],                            // 33
      kept[34],                            // 34
      kept[35],                            // 35
      kept[36],                            // 36
      kept[37],                            // 37
      flag(state.error_corrected == 1),    // 38
      kept[39],                            // 39
      flag(state.network_flag == 1),       // 40
      kept[41],                            // 41
      kept[42],                            // 42
      state.last_scan_date,                // 43
      state.logon_time,                    // 44
      kept[45],                            // 45
      kept[46],                            // 46
      PlainNumber(state.files_today),      // 47
      kept[48],                            // 48
      kept[49],                            // 49
      state.user_comment,                  // 50
      kept[51],                            // 51
      kept[52],                            // 52
  };
  lines.insert(lines.end(), state.extra_lines.begin(), state.extra_lines.end());
  WriteTextLines(path, lines);
}

}  // namespace door
