// The DORINFOx.DEF writer: its 12 lines with the time left on the last, then any lines the
// BBS wrote past them, as read.
#include <string>
#include <vector>

#include "door/putsys/putsys.h"
#include "door/vantry/files.h"
#include "door/vantry/numbers.h"
#include "door/vantry/state.h"
#include "text/ascii.h"

namespace door {

void WriteDorinfoDef(const std::string& path) {
  std::vector<std::string> lines = {
      text::Trim(state.bbs_name),
      state.sysop_first_name,
      state.sysop_last_name,
      state.com_port_text,
      state.kept_lines[5],
      state.network_text,
      state.first_name,
      state.last_name,
      state.caller_city,
      state.graphics_text,
      PlainNumber(state.security_level),
      PlainNumber(state.time_left),
  };
  lines.insert(lines.end(), state.extra_lines.begin(), state.extra_lines.end());
  WriteTextLines(path, lines);
}

}  // namespace door
