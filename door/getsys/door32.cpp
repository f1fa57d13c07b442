// The DOOR32.SYS reader: 11 lines, each trimmed, written by today's BBSes for a door that is
// handed the caller's connection itself. Line 1 says how the caller is connected (0 "local",
// 1 serial, 2 telnet) and line 2 which descriptor carries the call; the program picks the line
// from them, and every call of this format is a remote one. The format has no logon time, call
// count or last call, so those are taken as the DORINFOx.DEF reader takes them, and nothing of
// it is written back at the end.
#include <algorithm>
#include <string>
#include <vector>

#include "door/getsys/fields.h"
#include "door/getsys/getsys.h"
#include "door/getsys/readers.h"
#include "door/vantry/files.h"
#include "door/vantry/numbers.h"
#include "door/vantry/state.h"
#include "text/ascii.h"

namespace door {

namespace {

constexpr std::size_t kDoor32Lines = 11;
constexpr std::int16_t kAscii = 0;  // emulation 1 and up (ANSI, Avatar, RIP, MaxGfx) is colour
constexpr std::int16_t kMostMinutes = 1440;
constexpr std::int16_t kUnknownCommType = -1;

Door32Connection connection;

}  // namespace

Door32Connection Door32Handle() { return connection; }

void ReadDoor32Sys() {
  using namespace fields;
  state.door32_format = 1;
  const std::vector<std::string> raw = ReadTextDropFile(15, 3);
  LineAt(raw, kDoor32Lines);  // every one of the 11 lines is needed
  auto line = [&raw](std::size_t number) { return text::Trim(raw[number - 1]); };

  connection = Door32Connection{};
  // A comm type the format does not know is -1: the line rule takes it for a caller on
  // standard input and output. Type 0 is no local call either: BBSes write it for callers on
  // standard I/O and on sockets alike.
  const std::string comm_type = line(1);
  connection.comm_type = comm_type == "0" || comm_type == "1" || comm_type == "2"
                             ? WholeOf(comm_type)
                             : kUnknownCommType;
  connection.handle = Whole32Of(line(2));
  state.com_port_text = line(2);
  state.connect_speed = RemoteSpeed(line(3));
  // The kit has one line to open; the handle on line 2 names it, not a port number.
  state.com_port = 1;
  state.locked_speed = state.connect_speed;
  state.user_record = WholeOf(line(5));
  state.sysop_is_user = state.user_record == 1 ? 1 : 0;
  // The caller's real name; a BBS that keeps none leaves line 6 empty, then the alias stands in.
  state.user_name = line(6).empty() ? line(7) : line(6);
  state.security_level = Whole32Of(line(8));
  // Some BBSes write the time left in seconds here; more than a day is taken as a day.
  state.time_limit = std::min(WholeOf(line(9)), kMostMinutes);
  state.graphics_text = line(10);
  state.colour_allowed = WholeOf(state.graphics_text) > kAscii ? -1 : 0;
  state.node_number = WholeOf(line(11));

  state.local_display = -1;
  TakeCallFromClock();
}

}  // namespace door
