// DOOR.SYS from the BBS: read into the door state and written back.
#include "dropfile_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::FuzzTextDropFile("DOOR.SYS", fuzz::AsText(data, size), door::ReadDoorSys,
                         door::WriteDoorSys);
  return 0;
}
