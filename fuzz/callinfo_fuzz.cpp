// CALLINFO.BBS from the BBS: read into the door state and written back.
#include "dropfile_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::FuzzTextDropFile("CALLINFO.BBS", fuzz::AsText(data, size), door::ReadCallinfoBbs,
                         door::WriteCallinfoBbs);
  return 0;
}
