// A shell command run to its end for a test: its exit code and what it printed. Arguments are
// put in single quotes by text::ShellWord, so a path with spaces or quotes stays one word.
#pragma once

#include <string>

#include "text/quote.h"

namespace support {

struct Finished {
  int status = -1;  // the exit code, or -1 when the command did not end normally
  std::string output;
};

// Runs `command` with /bin/sh, its standard output (and error, when `with_errors`) kept.
Finished RunCommand(const std::string& command, bool with_errors = true);

}  // namespace support
