// PCBOARD.SYS, the PCBOARD.DAT beside it and the caller's record of the user file it names:
// read into the door state and PCBOARD.SYS written back.
#include "dropfile_fuzz.h"
#include "pcboard_files.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::FreshDoor();
  fuzz::WritePcboardFiles(fuzz::AsText(data, size), /*users_sys=*/false);
  fuzz::ReadThenWriteBack("PCBOARD.SYS", door::ReadPcboardSys,
                          [] { door::WritePcboardSys("PCBOARD.SYS"); });
  return 0;
}
