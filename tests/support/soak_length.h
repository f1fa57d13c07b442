// The length of the long real-time runs (the tests labelled soak): BRAWLTON_SOAK_SECONDS in
// the environment, when it is a number of seconds, or each run's own usual length.
#pragma once

#include <cstdlib>
#include <string>

namespace support {

inline double SoakSeconds(double usual) {
  const char* setting = std::getenv("BRAWLTON_SOAK_SECONDS");
  if (setting == nullptr || *setting == '\0') return usual;
  try {
    std::size_t used = 0;
    const double seconds = std::stod(setting, &used);
    return used == std::string(setting).size() && seconds > 0 ? seconds : usual;
  } catch (const std::exception&) {
    return usual;
  }
}

}  // namespace support
