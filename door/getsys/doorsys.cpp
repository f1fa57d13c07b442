// The DOOR.SYS reader: 52 lines, each trimmed, most of them a door-state field. The lines the
// door does not interpret are kept for the write-back as they are held: a text trimmed, a
// whole number or a real as the number; lines past the 52nd are kept as read.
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

constexpr std::size_t kDoorSysLines = 52;

enum class Held { kText, kWhole, kReal };
struct KeptLine {
  std::size_t number;
  Held held;
};
constexpr std::array<KeptLine, 20> kKeptLines = {{
    {2, Held::kText},   {3, Held::kWhole},  {18, Held::kText},  {23, Held::kText},
    {24, Held::kWhole}, {32, Held::kText},  {33, Held::kText},  {34, Held::kText},
    {35, Held::kText},  {36, Held::kText},  {37, Held::kText},  {39, Held::kText},
    {41, Held::kWhole}, {42, Held::kWhole}, {45, Held::kText},  {46, Held::kWhole},
    {48, Held::kReal},  {49, Held::kReal},  {51, Held::kWhole}, {52, Held::kWhole},
}};

std::string HeldText(const std::string& trimmed, Held held) {
  switch (held) {
    case Held::kWhole:
      return PlainNumber(fields::WholeOf(trimmed));
    case Held::kReal:
      return PlainNumber(LeadingNumber(trimmed));
    case Held::kText:
      break;
  }
  return trimmed;
}

// A date in the MM/DD/YY or MM-DD-YY form.
bool IsShortDate(std::string_view date) {
  if (date.size() != 8 || (date[2] != '/' && date[2] != '-') || date[5] != date[2]) return false;
  for (std::size_t at : {0, 1, 3, 4, 6, 7}) {
    if (date[at] < '0' || date[at] > '9') return false;
  }
  return true;
}

}  // namespace

void ReadDoorSys() {
  using namespace fields;
  state.doorsys_format = 1;
  const std::vector<std::string> raw = ReadTextDropFile(15, 3);
  LineAt(raw, kDoorSysLines);  // every one of the 52 lines is needed
  auto line = [&raw](std::size_t number) { return text::Trim(raw[number - 1]); };

  state.com_port_text = line(1);
  const int port = PortOfComText(state.com_port_text);
  state.com_port = static_cast<std::int16_t>(port > 0 ? port : 0);
  state.connect_speed = port == 0 ? "LOCAL" : RemoteSpeed(line(2));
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
  state.last_call_date =
      IsShortDate(date) ? Left(date, 2) + "-" + Mid(date, 4, 2) + "-" + Right(date, 2) : date;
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
  for (const KeptLine& kept : kKeptLines) {
    state.kept_lines[kept.number] = HeldText(line(kept.number), kept.held);
  }
  KeepExtraLines(raw, kDoorSysLines);
}

}  // namespace door
