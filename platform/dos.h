// The rest of what DOS and the BIOS gave the door: the version, the bell, the sysop's command
// shell and the 8x8 font used for large letters on the local screen.
#pragma once

#include <array>
#include <cstdint>

namespace platform {

class Dos {
 public:
  virtual ~Dos() = default;
  virtual int MajorVersion() const = 0;
  virtual void Bell() = 0;
  // Whether the sysop named a command interpreter for the shell key.
  virtual bool HasShell() const = 0;
  // Runs the sysop's command interpreter on the console until the sysop leaves it.
  virtual void RunShell() = 0;
};

// One glyph: 8 rows, bit 7 of each byte is the leftmost pixel.
using Glyph = std::array<std::uint8_t, 8>;
const Glyph& FontGlyph(std::uint8_t character);

}  // namespace platform
