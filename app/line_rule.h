// Which line the caller of a remote call is on, once the drop file has been read (the README's
// table). DOOR32.SYS names it: comm type 2 or 0 is the telnet socket of line 2 when the door
// inherited it, type 1 a serial line; anything else is standard input and output. The other
// drop files say only "remote", and the BBS packages of today hand a native door the caller on
// stdin/stdout (or a socket there); a sysop with a modem or a cable names the serial device in
// BRAWLTON_LINE: a path, or "com" for the drop file's COM1-COM4 as /dev/ttyS0-3.
#pragma once

#include <string>
#include <string_view>

namespace app {

// What the drop file said about the line.
struct DropFileLine {
  bool door32 = false;
  int comm_type = 0;  // DOOR32.SYS line 1: 1 serial, 2 telnet, 0 as 2 (other: standard I/O)
  int handle = -1;    // DOOR32.SYS line 2: the descriptor the BBS handed over
  int com_port = 0;   // 0-4
  // The handle is a socket the door inherited. A BBS that runs its doors on standard I/O
  // may still write DOOR32.SYS with a socket number the door never got.
  bool handle_is_socket = true;
};

struct LineChoice {
  enum class Kind {
    kStdio,             // stdin and stdout
    kTelnet,            // the socket `fd`, telnet filtered
    kSerialDevice,      // the device `device`, opened by the door
    kSerialDescriptor,  // the serial line `fd` the BBS opened
  };
  Kind kind = Kind::kStdio;
  int fd = -1;
  std::string device;
  bool operator==(const LineChoice&) const = default;
};

// The line of this remote call: the drop file just read, BRAWLTON_LINE, and what stdin is.
LineChoice ChooseLineOfCall();

// The line of a remote call. `line_setting` is BRAWLTON_LINE (empty when not set),
// `stdin_is_socket` whether the BBS gave the door a socket as stdin.
LineChoice ChooseLine(const DropFileLine& drop, std::string_view line_setting,
                      bool stdin_is_socket);

}  // namespace app
