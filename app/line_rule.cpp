// The rule of the caller's line, as the README's table gives it.
#include "app/line_rule.h"

#include <cstdlib>

#include "door/getsys/getsys.h"
#include "door/vantry/numbers.h"
#include "door/vantry/state.h"
#include "platform/real/telnet_line.h"
#include "text/ascii.h"

namespace app {
namespace {

constexpr int kStdinFd = 0;

bool AsksForComPort(std::string_view setting) { return text::UpperCase(setting) == "COM"; }

LineChoice Device(std::string device) {
  return LineChoice{LineChoice::Kind::kSerialDevice, -1, std::move(device)};
}

// The drop file just read (door state and DOOR32.SYS).
DropFileLine DropFileLineOfCall() {
  DropFileLine drop;
  drop.door32 = door::state.door32_format == 1;
  if (drop.door32) {
    door::Door32Connection connection = door::Door32Handle();
    drop.comm_type = connection.comm_type;
    drop.handle = connection.handle;
    drop.handle_is_socket = platform::real::IsSocket(connection.handle);
  }
  drop.com_port = door::state.com_port;
  return drop;
}

}  // namespace

LineChoice ChooseLineOfCall() {
  const char* setting = std::getenv("BRAWLTON_LINE");
  return ChooseLine(DropFileLineOfCall(), setting != nullptr ? setting : "",
                    platform::real::IsSocket(kStdinFd));
}

LineChoice ChooseLine(const DropFileLine& drop, std::string_view line_setting,
                      bool stdin_is_socket) {
  const bool named_device = !line_setting.empty() && !AsksForComPort(line_setting);
  const bool socket_type = drop.comm_type == door::Door32Connection::kTelnet ||
                           drop.comm_type == door::Door32Connection::kLocal;
  if (drop.door32 && socket_type && drop.handle_is_socket) {
    return LineChoice{LineChoice::Kind::kTelnet, drop.handle, {}};
  }
  if (drop.door32 && drop.comm_type == door::Door32Connection::kSerial) {
    if (named_device) return Device(std::string(line_setting));
    return LineChoice{LineChoice::Kind::kSerialDescriptor, drop.handle, {}};
  }
  if (named_device) return Device(std::string(line_setting));
  // DOOR32.SYS names no COM port (its line 2 is a handle): "com" has no port to open there.
  if (!drop.door32 && AsksForComPort(line_setting) && drop.com_port >= 1 && drop.com_port <= 4) {
    return Device("/dev/ttyS" + std::to_string(drop.com_port - 1));
  }
  if (stdin_is_socket) return LineChoice{LineChoice::Kind::kTelnet, kStdinFd, {}};
  return LineChoice{};
}

}  // namespace app
