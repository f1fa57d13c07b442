// DORINFOx.DEF from the BBS: read into the door state and written back. The first byte names
// the node digit of the file name (DORINFO0.DEF to DORINFO9.DEF, or DORINFO.DEF without one);
// the rest is the file.
#include "dropfile_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input = fuzz::AsText(data, size);
  std::string name = "DORINFO.DEF";
  if (!input.empty()) {
    int digit = static_cast<unsigned char>(input.front()) % 11;
    if (digit < 10) name = "DORINFO" + std::to_string(digit) + ".DEF";
    input.remove_prefix(1);
  }
  fuzz::FuzzTextDropFile(name, input, door::ReadDorinfoDef, door::WriteDorinfoDef);
  return 0;
}
