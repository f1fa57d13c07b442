// DOOR32.SYS from the BBS: read into the door state (the format has no write-back).
#include "dropfile_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::FuzzTextDropFile("DOOR32.SYS", fuzz::AsText(data, size), door::ReadDoor32Sys,
                         [](const std::string&) {});
  return 0;
}
