// The files of a PCBoard call from one input, for the PCBOARD.SYS and the USERS.SYS targets.
// The input is sections (fuzz::TakeSection): PCBOARD.SYS, PCBOARD.DAT, USERS.SYS (the USERS.SYS
// target only), and the rest of the input is the user file "PCBUSERS". A PCBOARD.DAT whose line
// 29 says PCBUSERS (in any case) leads the reader to it; any other path there is the BBS's
// mistake and must be answered as one.
#pragma once

#include <string_view>

#include "fuzz_support.h"

namespace fuzz {

inline void WritePcboardFiles(std::string_view input, bool users_sys) {
  WriteScratchFile("PCBOARD.SYS", TakeSection(input));
  WriteScratchFile("PCBOARD.DAT", TakeSection(input));
  if (users_sys) WriteScratchFile("USERS.SYS", TakeSection(input));
  WriteScratchFile("PCBUSERS", input);
}

}  // namespace fuzz
