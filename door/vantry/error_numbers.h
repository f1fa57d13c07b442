// The kit's run-time faults: the fault that carries an error number, the numbers the kit and
// the game raise themselves, by name, and the error log that reports them (the texts it shows
// for them are in endcall.cpp's table). Nothing here needs the kit's state, so the kit's file
// helpers that raise these faults stand on their own.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace door {

// A run-time or file fault, by its error number (53 "File not found", 62 "Input Past End",
// ...). Thrown where it happens and caught by the error trap or a drop-file reader's frame.
struct RuntimeFault {
  std::int16_t error_number = 0;
  std::int16_t location = 0;
  std::string detail = {};  // added to the VANTRY.ERR line: the file a lock wait gave up on
};

// The error log of the game folder.
inline constexpr std::string_view kErrorLogName = "VANTRY.ERR";

inline constexpr std::int16_t kBadFileNumber = 52;
inline constexpr std::int16_t kFileNotFound = 53;
inline constexpr std::int16_t kDeviceIoError = 57;
inline constexpr std::int16_t kInputPastEnd = 62;
inline constexpr std::int16_t kBadRecordNumber = 63;
inline constexpr std::int16_t kDeviceUnavailable = 68;
inline constexpr std::int16_t kPermissionDenied = 70;
inline constexpr std::int16_t kPathFileAccessError = 75;
inline constexpr std::int16_t kPathNotFound = 76;

}  // namespace door
