// USERS.SYS with the PCBOARD.SYS, PCBOARD.DAT and user file beside it: read into the door
// state, both records written back.
#include "dropfile_fuzz.h"
#include "pcboard_files.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::FreshDoor();
  fuzz::WritePcboardFiles(fuzz::AsText(data, size), /*users_sys=*/true);
  fuzz::ReadThenWriteBack("USERS.SYS", door::ReadUsersSys, [] {
    door::WritePcboardSys("PCBOARD.SYS");
    door::WriteUsersSys("USERS.SYS");
  });
  return 0;
}
