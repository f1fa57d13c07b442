// The choice of the drop-file writer at the end of a call, and the files it writes to: the
// ones the reader found at the start.
#include "door/putsys/putsys.h"

#include "door/getsys/getsys.h"
#include "door/vantry/kit.h"
#include "door/vantry/state.h"
#include "door/vantry/vantry.h"

namespace door {

namespace {

// Location numbers of the error log, one for each writer.
constexpr std::int16_t kUsersSysLocation = 1510;
constexpr std::int16_t kPcboardSysLocation = 1520;
constexpr std::int16_t kCallinfoLocation = 1530;
constexpr std::int16_t kDorinfoLocation = 1540;
constexpr std::int16_t kDoorSysLocation = 1550;

template <typename Write>
void WriteAt(std::int16_t location, Write write) {
  try {
    write();
  } catch (RuntimeFault& fault) {
    if (fault.location == 0) fault.location = location;
    throw;
  }
}

}  // namespace

void WriteBackDropFile() {
  if (state.userssys_format == 1) {
    // The PCBOARD.SYS beside it first, then USERS.SYS itself.
    WriteAt(kUsersSysLocation, [] {
      WritePcboardSys(ResolvedPcboardSysPath());
      WriteUsersSys(ResolvedDropFilePath());
    });
  } else if (state.pcboard_format == 1) {
    WriteAt(kPcboardSysLocation, [] { WritePcboardSys(ResolvedPcboardSysPath()); });
  } else if (state.callinfo_format == 1) {
    WriteAt(kCallinfoLocation, [] { WriteCallinfoBbs(ResolvedDropFilePath()); });
  } else if (state.dorinfo_format == 1) {
    WriteAt(kDorinfoLocation, [] { WriteDorinfoDef(ResolvedDropFilePath()); });
  } else if (state.doorsys_format == 1) {
    WriteAt(kDoorSysLocation, [] { WriteDoorSys(ResolvedDropFilePath()); });
  } else if (state.door32_format == 1) {
    // DOOR32.SYS has no write-back: the BBS keeps its own record of the call.
  } else {
    LocalBell();
    LocalPrint("Error writing " + state.drop_file_path, 15, true);
  }
}

}  // namespace door
