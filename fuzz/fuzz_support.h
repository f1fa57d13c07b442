// What the fuzz targets share: a scratch folder of this process for the readers that take a
// path (each libFuzzer worker is its own process, so workers never share a file), and a fresh
// door on the simulated platform for every input, so that nothing one input left in the door
// state or the kit reaches the next.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/sim/sim.h"

namespace fuzz {

// The scratch folder: made under /tmp on first use, removed when the process exits normally.
const std::filesystem::path& ScratchFolder();

// `bytes` as the whole file `name` in the scratch folder; returns the file's path.
std::string WriteScratchFile(std::string_view name, std::string_view bytes);

// The door state and the kit reset (door::ResetDoor) onto a new simulated platform, which
// lives until the next call.
platform::sim::SimPlatform& FreshDoor();

// The scratch folder is the working directory while one lives, for the code that names its
// files relative to the door's folder (the drop files, the roster). Paths given to a fuzz
// target on its command line (corpus folders, -artifact_prefix) must therefore be absolute.
class InScratchFolder {
 public:
  InScratchFolder();
  ~InScratchFolder();
  InScratchFolder(const InScratchFolder&) = delete;
  InScratchFolder& operator=(const InScratchFolder&) = delete;

 private:
  std::filesystem::path previous_;
};

// A section of the input: a length in two bytes, low byte first, then that many bytes (fewer
// when the input ends first). Lets one input carry several files.
std::string_view TakeSection(std::string_view& rest);

// Stops the process as a finding when `condition` is false (a broken invariant).
void Require(bool condition, const char* what);

// The fuzzer's bytes as text.
inline std::string_view AsText(const std::uint8_t* data, std::size_t size) {
  return std::string_view(reinterpret_cast<const char*>(data), size);
}

}  // namespace fuzz
