// The CALLINFO.BBS reader: 30 lines taken as written (trimmed only where a line is compared),
// the speed given as a code, the lines the door does not interpret (and those past the 30th)
// kept for the write-back.
#include <array>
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

constexpr std::size_t kCallinfoLines = 30;
constexpr std::array<std::size_t, 6> kKeptLines = {12, 16, 18, 24, 27, 30};

// The BBS writes the connect speed as a code; other texts stand for themselves.
std::string SpeedOfCode(const std::string& code) {
  if (code == "0") return "2400";
  if (code == "1") return "300";
  if (code == "2") return "1200";
  if (code == "3") return "9600";
  return code;
}

// Minutes since midnight of the logon line: "HH:MM", or "HH:MM" and the date after it as
// some BBSes write it ("17:30 12/23/26"), whose minutes are then characters 4 and 5.
std::int16_t LogonMinute(const std::string& text) {
  if (text.size() <= 5) return fields::MinuteOfTimeText(text);
  return WholeNumber(LeadingNumber(fields::Left(text, 2)) * 60 +
                     LeadingNumber(fields::Mid(text, 4, 2)));
}

}  // namespace

void ReadCallinfoBbs() {
  using namespace fields;
  state.callinfo_format = 1;
  const std::vector<std::string> raw = ReadTextDropFile(12, 3);
  // The lines are taken one by one, so a short file fails at its first missing line.
  auto line = [&raw](std::size_t number) -> const std::string& { return LineAt(raw, number); };

  state.user_name = line(1);
  const std::string speed = SpeedOfCode(line(2));
  state.caller_city = line(3);
  state.security_level = Whole32Of(line(4));
  state.time_limit = WholeOf(line(5));
  state.graphics_text = line(6);
  state.colour_allowed = text::Trim(state.graphics_text) == "COLOR" ? -1 : 0;
  state.password = line(7);
  state.user_record = WholeOf(line(8));
  state.sysop_is_user = state.user_record == 1 ? 1 : 0;
  state.minutes_online = WholeOf(line(9));
  line(10);  // the time of the last update: the write-back puts the current time there
  state.logon_time = line(11);
  state.logon_minute = LogonMinute(state.logon_time);
  state.files_today = WholeOf(line(13));
  state.daily_k_limit = LeadingNumber(line(14));
  state.daily_k_total = LeadingNumber(line(15));
  state.home_phone = line(17);
  state.last_call_date = Left(line(18), 8);
  for (char& c : state.last_call_date) {
    if (c == '/') c = '-';
  }
  state.expert_mode = line(19);
  state.protocol = line(20);
  state.last_scan_date = line(21);
  state.times_on = WholeOf(line(22));
  state.page_length = WholeOf(line(23));
  state.uploads_total = WholeOf(line(25));
  state.downloads_total = WholeOf(line(26));
  // A local call says so twice: "LOCAL" on line 28 and the console port COM0 on line 29. A
  // port the door does not know is a remote caller on standard input and output.
  state.com_port_text = line(29);
  const int port = PortOfComText(state.com_port_text);
  const bool local_call = text::UpperCase(text::Trim(line(28))) == "LOCAL" && port == 0;
  state.connect_speed = local_call ? "LOCAL" : RemoteSpeed(speed);
  state.com_port = static_cast<std::int16_t>(port > 0 ? port : 0);
  line(kCallinfoLines);
  for (std::size_t number : kKeptLines) state.kept_lines[number] = raw[number - 1];
  KeepExtraLines(raw, kCallinfoLines);

  state.local_display = -1;
  state.node_number = 1;
}

}  // namespace door
