// The DOOR.SYS reader: 52 lines, each trimmed, most of them a door-state field. The lines the
// door does not interpret are kept exactly as read for the write-back.
#include <array>
#include <string>
#include <vector>

#include "door/getsys/fields.h"
#include "door/getsys/readers.h"
#include "door/vantry/files.h"
#include "door/vantry/numbers.h"
#include "door/vantry/state.h"

namespace door {

namespace {

constexpr std::size_t kDoorSysLines = 52;
constexpr std::array<std::size_t, 20> kKeptLines = {2,  3,  18, 23, 24, 32, 33, 34, 35, 36,
                                                    37, 39, 41, 42, 45, 46, 48, 49, 51, 52};

}  // namespace

void ReadDoorSys() {
  using namespace fields;
  state.doorsys_format = 1;
  const std::vector<std::string> raw = ReadTextDropFile(15, 3);
  LineAt(raw, kDoorSysLines);  // every one of the 52 lines is needed
  auto line = [&raw](std::size_t number) { return Trim(raw[number - 1]); };

  state.com_port_text = line(1);
  state.connect_speed = line(2);
  if (state.com_port_text.size() == 5 && state.com_port_text.starts_with("COM") &&
      state.com_port_text[3] >= '1' && state.com_port_text[3] <= '4' &&
      state.com_port_text[4] == ':') {
    state.com_port = DigitValue(state.com_port_text.substr(3));
  } else {
    state.com_port = 0;
    state.connect_speed = "LOCAL";
  }
  state.node_number = WholeOf(line(4));
  state.locked_speed = line(5);
  state.local_display = FlagY(line(6));
  state.printer_on = FlagY(line(7));
  state.page_bell = FlagY(line(8));
  state.caller_alarm = FlagY(line(9));
  state.user_name = line(10);
  state.caller_city = line(11);
  state.home_phone = line(12);
  state.data_phone = line(13);
  state.password = line(14);
  state.security_level = Whole32Of(line(15));
  state.times_on = WholeOf(line(16));
  const std::string date = line(17);
  state.last_call_date = Left(date, 2) + "-" + Mid(date, 4, 2) + "-" + Right(date, 2);
  state.time_limit = WholeOf(line(19));
  state.graphics_text = line(20);
  state.colour_allowed = state.graphics_text == "GR" ? -1 : 0;
  state.page_length = WholeOf(line(21));
  state.expert_mode = line(22);
  state.expiration_date = line(25);
  state.user_record = WholeOf(line(26));
  state.sysop_is_user = state.user_record == 1 ? 1 : 0;
  state.protocol = line(27);
  state.uploads_total = WholeOf(line(28));
  state.downloads_total = WholeOf(line(29));
  state.daily_k_total = LeadingNumber(line(30));
  state.daily_k_limit = LeadingNumber(line(31));
  state.error_corrected = line(38) == "Y" ? 1 : 0;
  state.network_text = line(40);
  state.network_flag = state.network_text == "Y" ? 1 : 0;
  state.last_scan_date = line(43);
  state.logon_time = line(44);
  state.logon_minute = MinuteOfTimeText(state.logon_time);
  state.files_today = WholeOf(line(47));
  state.user_comment = line(50);
  for (std::size_t number : kKeptLines) state.kept_lines[number] = raw[number - 1];
}

}  // namespace door
