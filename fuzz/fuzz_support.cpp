// The scratch folder and the fresh door of the fuzz targets.
#include "fuzz_support.h"

#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <system_error>

#include "door/vantry/kit.h"

namespace fuzz {
namespace {

struct Scratch {
  Scratch() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "brawlton-fuzz-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("no scratch folder");
    path = pattern;
  }
  ~Scratch() {
    std::error_code error;
    std::filesystem::remove_all(path, error);
  }
  std::filesystem::path path;
};

}  // namespace

const std::filesystem::path& ScratchFolder() {
  static Scratch scratch;
  return scratch.path;
}

std::string WriteScratchFile(std::string_view name, std::string_view bytes) {
  std::filesystem::path path = ScratchFolder() / name;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) throw std::runtime_error("cannot write " + path.string());
  return path.string();
}

InScratchFolder::InScratchFolder() : previous_(std::filesystem::current_path()) {
  std::filesystem::current_path(ScratchFolder());
}

InScratchFolder::~InScratchFolder() {
  std::error_code error;
  std::filesystem::current_path(previous_, error);
}

std::string_view TakeSection(std::string_view& rest) {
  std::size_t length = 0;
  if (rest.size() >= 2) {
    length = static_cast<unsigned char>(rest[0]) | (static_cast<unsigned char>(rest[1]) << 8);
    rest.remove_prefix(2);
  } else {
    rest = std::string_view();
  }
  std::string_view section = rest.substr(0, length);
  rest.remove_prefix(section.size());
  return section;
}

void Require(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "broken invariant: %s\n", what);
  std::abort();
}

platform::sim::SimPlatform& FreshDoor() {
  static std::unique_ptr<platform::sim::SimPlatform> sim;
  auto fresh = std::make_unique<platform::sim::SimPlatform>();
  door::ResetDoor(fresh->io(), "fuzz.cfg");
  sim = std::move(fresh);
  return *sim;
}

}  // namespace fuzz
