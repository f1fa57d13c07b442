// The program's entry: --help and --version, otherwise one call of the door with the whole
// command line as the path of its configuration file.
#include "app/door_main.h"

#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <exception>
#include <string>
#include <string_view>

#include "app/real_machine.h"
#include "door/vantry/kit.h"
#include "door/vantry/vantry.h"
#include "game/brt1/main_flow.h"
#include "platform/real/signals.h"
#include "platform/real/terminal_mode.h"

namespace app {

namespace {

constexpr std::string_view kUsage =
    "Usage: brawlton CONFIG-FILE\n"
    "Runs one call of the Brawlton wrestling door for the caller a BBS hands it.\n"
    "CONFIG-FILE names the drop file, the BBS and its sysop (four lines).\n"
    "The caller's line is standard input and output (telnet when it is a socket), the socket\n"
    "of a DOOR32.SYS, or the serial device BRAWLTON_LINE names (\"com\": the drop file's port).\n"
    "BRAWLTON_CONSOLE names a terminal on which the sysop watches a remote call; without it\n"
    "a remote call has no local screen or sysop keys, whatever terminal the door runs in.\n"
    "BRAWLTON_SHELL names the shell of the sysop's F5 key (without it F5 runs none).\n"
    "Exit codes: 0 the call ended, 1 an error ended it (see VANTRY.ERR), 2 it did not start.\n";

std::string JoinArguments(int argc, char** argv) {
  std::string line;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) line += ' ';
    line += argv[i];
  }
  return line;
}

}  // namespace

int BrawltonMain(int argc, char** argv) {
  if (argc == 2 && std::string_view(argv[1]) == "--help") {
    std::fputs(kUsage.data(), stdout);
    return 0;
  }
  if (argc == 2 && std::string_view(argv[1]) == "--version") {
    std::printf("brawlton %s\n", BRAWLTON_VERSION);
    return 0;
  }
  platform::real::InstallSignalHandlers();
  // A caller's Ctrl-C while the line is briefly back in its own mode must not kill the door.
  std::signal(SIGINT, SIG_IGN);
  std::signal(SIGQUIT, SIG_IGN);
  std::atexit(platform::real::RestoreAll);
  std::set_terminate([] {
    platform::real::RestoreAll();
    std::abort();
  });

  int code;
  bool sysop_reads_stderr;
  {
    RealMachine machine;
    door::ResetDoor(machine.io(), JoinArguments(argc, argv));
    door::kit.on_call_kind_known = [&machine](bool local_call) {
      machine.UseCallKind(local_call, local_call ? LineChoice{} : ChooseLineOfCall());
      door::kit.io = machine.io();
    };
    code = door::RunDoor(game::Brt1Main);
    sysop_reads_stderr = machine.SysopReads(STDERR_FILENO);
  }
  platform::real::RestoreAll();
  // The local screen went with the terminal's restore: its last word stays in one line for a
  // sysop at the terminal. A BBS's line or log never gets it.
  if (sysop_reads_stderr && isatty(STDERR_FILENO)) {
    std::fprintf(stderr, "%s\n", door::EndOfCallLine(code).c_str());
  }
  return code;
}

}  // namespace app
