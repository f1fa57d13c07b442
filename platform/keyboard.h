// The sysop's keyboard at the console, as PC key codes: a character, or code 0 with a scan code
// for the extended keys, with the BIOS shift state for the Alt combinations.
#pragma once

#include <cstdint>
#include <optional>

namespace platform {

struct PcKey {
  std::uint8_t code = 0;   // the character; 0 for an extended key
  std::uint8_t scan = 0;   // scan code of an extended key
  std::uint8_t shift = 0;  // BIOS shift flags: 8 Alt, 32 Num Lock, 64 Caps Lock
  bool operator==(const PcKey&) const = default;
};

namespace scan {
inline constexpr std::uint8_t kF1 = 59;  // F1-F10 are 59-68
inline constexpr std::uint8_t kF3 = 61;
inline constexpr std::uint8_t kF4 = 62;
inline constexpr std::uint8_t kF5 = 63;
inline constexpr std::uint8_t kF7 = 65;
inline constexpr std::uint8_t kF8 = 66;
inline constexpr std::uint8_t kF9 = 67;
inline constexpr std::uint8_t kF10 = 68;
inline constexpr std::uint8_t kHome = 71;
inline constexpr std::uint8_t kUp = 72;
inline constexpr std::uint8_t kLeft = 75;
inline constexpr std::uint8_t kRight = 77;
inline constexpr std::uint8_t kDown = 80;
inline constexpr std::uint8_t kAltX = 45;
inline constexpr std::uint8_t kAltN = 49;
}  // namespace scan

inline constexpr std::uint8_t kShiftAlt = 8;
inline constexpr std::uint8_t kShiftNumLock = 32;
inline constexpr std::uint8_t kShiftCapsLock = 64;

class Keyboard {
 public:
  virtual ~Keyboard() = default;
  // The next key, if one waits; never blocks.
  virtual std::optional<PcKey> ReadKey() = 0;
};

}  // namespace platform
