// Conversions shared by every clock back-end.
#include "platform/clock.h"

#include <cmath>

namespace platform {

double SecondsSinceMidnight(const TimeOfDay& t) {
  return t.hours * 3600.0 + t.minutes * 60.0 + t.seconds + t.hundredths / 100.0;
}

std::uint32_t BiosTicks(const TimeOfDay& t) {
  return static_cast<std::uint32_t>(std::floor(SecondsSinceMidnight(t) * kTicksPerSecond));
}

double TickSeconds(const TimeOfDay& t) { return BiosTicks(t) / kTicksPerSecond; }

}  // namespace platform
