// The server's configuration file, whatever a sysop's editor (or a broken disk) left in it:
// parsed or refused with a line number, and every setting it accepts within its range.
#include <string>

#include "fuzz_support.h"
#include "server/config.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const server::ConfigResult result = server::ParseServerConfig(text);
  if (!result.config) {
    if (result.error.rfind("line ", 0) != 0) __builtin_trap();
    return 0;
  }
  const server::ServerConfig& config = *result.config;
  for (const server::ListenAddress* address : {&config.telnet, &config.ssh, &config.rlogin}) {
    if (address->port < 0 || address->port > 65535 || address->host.empty()) __builtin_trap();
  }
  if (config.nodes < 1 || config.time_limit < 1 || config.login_seconds < 5) __builtin_trap();
  for (unsigned char c : config.bbs_name + config.sysop_first + config.sysop_last) {
    if (c < 0x20 || c == 0x7F) __builtin_trap();  // they go into the door's file as lines
  }
  return 0;
}
