// The command line of brawlton-sysop: parsing the words, running one command over the door's
// folder and writing its answer. Runs in the door's folder (main changes into it first).
#pragma once

#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"

namespace sysop {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFound = 1;   // check: something is wrong
inline constexpr int kExitFailed = 2;  // a wrong command line or a command that failed

struct Terminal {
  std::istream& in;     // answers to questions (delete's confirmation)
  std::ostream& out;    // the command's answer
  std::ostream& err;    // one line for a failure
  bool colour = false;  // `out` is a terminal
};

// The folder named by --dir (empty when none) and the rest of the words; a usage error when the
// words are wrong. Parsed before anything is touched, so that main can change into the folder.
struct Words {
  std::string dir;
  std::vector<std::string> rest;
};
struct UsageError {
  std::string message;
};
Words SplitDir(const std::vector<std::string>& args);

// Runs the command of `args` (the words after the program name, without --dir) and returns the
// exit code. Every failure is one line on `terminal.err`.
int RunCommand(const std::vector<std::string>& args, Terminal terminal,
               const platform::Clock& clock);

// A text typed on the command line (or a system message naming such a path) as the sysop's
// terminal is to show it: UTF-8, every control code as its CP437 glyph.
std::string ShownTyped(std::string_view typed);

// The usage text of --help.
std::string Usage();

}  // namespace sysop
