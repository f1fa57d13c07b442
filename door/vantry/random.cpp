// The generator behind RandomPick: a 64-bit state whose upper half comes from the clock at
// every pick and whose lower half is a Weyl sequence carried over between picks, finished by
// the splitmix64 mixer.
#include "door/vantry/random.h"

#include <bit>
#include <cmath>
#include <utility>

#include "door/vantry/kit.h"
#include "platform/clock.h"

namespace door {
namespace {

constexpr std::uint64_t kGoldenGamma = 0x9E3779B97F4A7C15ULL;
constexpr std::uint32_t kLowerStep = 0x7F4A7C15U;  // odd: the lower half has full period

std::uint64_t Mix64(std::uint64_t z) {
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

std::uint32_t lower_half = 0x2545F491U;
std::function<double()> test_source;

// The upper half from the tick-resolution seconds since midnight.
std::uint32_t UpperFromClock() {
  double seconds = kit.io.clock != nullptr ? platform::TickSeconds(kit.io.clock->Now()) : 0.0;
  std::uint64_t bits = std::bit_cast<std::uint64_t>(seconds);
  return static_cast<std::uint32_t>(Mix64(bits ^ kGoldenGamma) >> 32);
}

}  // namespace

double RandomUniform() {
  if (test_source) {
    double u = test_source();
    if (!(u >= 0.0)) u = 0.0;  // NaN too
    if (u >= 1.0) u = std::nextafter(1.0, 0.0);
    return u;
  }
  lower_half += kLowerStep;
  std::uint64_t state = (static_cast<std::uint64_t>(UpperFromClock()) << 32) | lower_half;
  std::uint64_t z = Mix64(state + kGoldenGamma);
  return static_cast<double>(z >> 11) * 0x1.0p-53;
}

int RandomPick(int n) {
  if (n < 1) return 1;
  int pick = static_cast<int>(std::floor(RandomUniform() * n)) + 1;
  return pick > n ? n : pick;
}

void SetRandomSource(std::function<double()> source) { test_source = std::move(source); }

void SeedRandom(std::uint32_t lower) { lower_half = lower; }

}  // namespace door
