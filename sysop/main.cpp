// brawlton-sysop: the sysop's tool for the door's shared files. It changes into the folder of
// --dir (the current one without it) and runs one command there.
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "platform/real/real_clock.h"
#include "sysop/commands.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  sysop::Words words;
  try {
    words = sysop::SplitDir(args);
  } catch (const sysop::UsageError& error) {
    std::cerr << "brawlton-sysop: " << error.message << '\n';
    return sysop::kExitFailed;
  }
  if (!words.dir.empty() && ::chdir(words.dir.c_str()) != 0) {
    std::cerr << "brawlton-sysop: cannot use the folder " << sysop::ShownTyped(words.dir) << ": "
              << std::strerror(errno) << '\n';
    return sysop::kExitFailed;
  }
  platform::real::RealClock clock;
  sysop::Terminal terminal{std::cin, std::cout, std::cerr, ::isatty(STDOUT_FILENO) == 1};
  return sysop::RunCommand(words.rest, terminal, clock);
}
