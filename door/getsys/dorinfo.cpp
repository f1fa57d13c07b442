// The DORINFOx.DEF reader: 12 lines (lines past them, written by some BBSes, are kept for the
// write-back). The node is the digit in the file name after "DORINFO"; the logon time is the
// time the door started.
#include <string>
#include <vector>

#include "door/getsys/fields.h"
#include "door/getsys/readers.h"
#include "door/vantry/files.h"
#include "door/vantry/numbers.h"
#include "door/vantry/state.h"
#include "text/ascii.h"

namespace door {

namespace {

constexpr std::size_t kDorinfoLines = 12;

// The digit after "DORINFO" in the path; 0 or no digit gives node 1.
std::int16_t NodeOfPath(const std::string& upper_path) {
  std::size_t at = upper_path.rfind("DORINFO");
  if (at == std::string::npos) return 1;
  std::int16_t node = fields::DigitValue(fields::Mid(upper_path, at + 8, 1));
  return node == 0 ? std::int16_t{1} : node;
}

}  // namespace

void ReadDorinfoDef() {
  using namespace fields;
  state.dorinfo_format = 1;
  const std::vector<std::string> raw = ReadTextDropFile(12, 3);
  auto line = [&raw](std::size_t number) -> const std::string& { return LineAt(raw, number); };

  state.bbs_name = text::Trim(line(1));
  state.sysop_first_name = line(2);
  state.sysop_last_name = line(3);
  state.com_port_text = line(4);
  // COM0 is the BBS console; a port the door does not know is a remote caller on standard
  // input and output.
  const int port = PortOfComText(state.com_port_text);
  const bool local_call = port == 0;
  if (local_call) {
    state.connect_speed = "LOCAL";
    state.com_port = 1;
    state.sysop_is_user = 1;
  } else {
    state.com_port = static_cast<std::int16_t>(port > 0 ? port : 0);
  }
  // The speed line, such as "2400 BAUD,N,8,1": the speed is the text before the first blank.
  state.kept_lines[5] = line(5);
  std::size_t blank = state.kept_lines[5].find(' ');
  if (blank != std::string::npos && !local_call) {
    state.connect_speed = RemoteSpeed(state.kept_lines[5].substr(0, blank));
  }
  state.network_text = line(6);
  state.first_name = line(7);
  state.last_name = line(8);
  state.user_name = state.first_name + " " + state.last_name;
  state.caller_city = line(9);
  state.graphics_text = line(10);
  state.colour_allowed = text::TrimLeft(state.graphics_text) == "1" ? -1 : 0;
  state.security_level = Whole32Of(line(11));
  state.time_limit = WholeOf(line(12));
  KeepExtraLines(raw, kDorinfoLines);

  state.node_number = NodeOfPath(state.drop_file_path);
  state.local_display = -1;
  state.locked_speed = state.connect_speed;
  TakeCallFromClock();
}

}  // namespace door
