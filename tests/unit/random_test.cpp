// RandomPick: the 1-to-n mapping of a draw, reseeding from the clock, and uniformity measured
// by a chi-square bound, both for many picks inside one clock tick and across ticks.
#include "door/vantry/random.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>
#include <vector>

#include "door/vantry/kit.h"
#include "platform/sim/sim.h"

namespace door {
namespace {

// The chi-square statistic of `counts` against equal expectations.
double ChiSquare(const std::vector<int>& counts) {
  double total = 0;
  for (int c : counts) total += c;
  double expected = total / static_cast<double>(counts.size());
  double sum = 0;
  for (int c : counts) sum += (c - expected) * (c - expected) / expected;
  return sum;
}

// The chi-square value that a uniform source exceeds with a chance of about 1 in 100,000
// (Wilson-Hilferty), for `cells` outcomes.
double Bound(std::size_t cells) {
  double df = static_cast<double>(cells - 1);
  double a = 2.0 / (9.0 * df);
  double z = 4.26;
  return df * std::pow(1.0 - a + z * std::sqrt(a), 3.0);
}

class RandomPickTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = kit.io.clock;
    kit.io.clock = &clock_;
    SeedRandom(12345);
  }
  void TearDown() override {
    kit.io.clock = saved_;
    SetRandomSource({});
  }

  // Counts of `draws` picks of 1..n, the clock advancing by `step` seconds after each.
  std::vector<int> Counts(int n, int draws, double step) {
    std::vector<int> counts(static_cast<std::size_t>(n), 0);
    for (int i = 0; i < draws; ++i) {
      int pick = RandomPick(n);
      EXPECT_GE(pick, 1);
      EXPECT_LE(pick, n);
      if (pick >= 1 && pick <= n) ++counts[static_cast<std::size_t>(pick - 1)];
      if (step > 0) clock_.Advance(step);
    }
    return counts;
  }

  platform::sim::SimClock clock_{{1993, 12, 24}, {10, 0, 0, 0}};
  platform::Clock* saved_ = nullptr;
};

TEST_F(RandomPickTest, PicksAreUniformInsideOneTickAndAcrossTicks) {
  struct Case {
    const char* name;
    double step;  // seconds the clock moves after each pick
  } clocks[] = {{"one tick", 0.0},
                {"a few picks a tick", 0.01},
                {"a new tick each pick", 1.0 / platform::kTicksPerSecond},
                {"seconds apart", 3.7}};
  for (const Case& c : clocks) {
    for (int n : {3, 6, 21}) {
      std::vector<int> counts = Counts(n, 2000 * n, c.step);
      EXPECT_LT(ChiSquare(counts), Bound(counts.size())) << c.name << ", n = " << n;
    }
  }
}

// Pairs of consecutive picks are uniform too: a generator that only cycles through the values
// inside a tick would pass the single counts but not this.
TEST_F(RandomPickTest, ConsecutivePicksAreIndependentInsideOneTick) {
  const int n = 6;
  std::vector<int> pairs(n * n, 0);
  int previous = RandomPick(n);
  for (int i = 0; i < 2000 * n * n; ++i) {
    int pick = RandomPick(n);
    ++pairs[static_cast<std::size_t>((previous - 1) * n + (pick - 1))];
    previous = pick;
  }
  EXPECT_LT(ChiSquare(pairs), Bound(pairs.size()));
}

// What the bound is for: a generator that reseeded its whole state from the clock would give
// one value throughout a tick. Ours does not, and the bound rejects such a source.
TEST_F(RandomPickTest, ReseedingInsideOneTickKeepsTheDrawsApart) {
  std::set<double> draws;
  for (int i = 0; i < 1000; ++i) draws.insert(RandomUniform());
  EXPECT_EQ(draws.size(), 1000u);

  std::vector<int> stuck(6, 0);
  stuck[static_cast<std::size_t>(RandomPick(6) - 1)] = 2000 * 6;
  EXPECT_GT(ChiSquare(stuck), Bound(stuck.size()));
}

TEST_F(RandomPickTest, TheClockSeedsTheDraw) {
  // The simulated clock only moves forward, so each sequence gets a clock of its own.
  auto sequence = [&](double at) {
    platform::sim::SimClock clock({1993, 12, 24}, {0, 0, 0, 0});
    clock.Set(at);
    kit.io.clock = &clock;
    SeedRandom(7);
    std::vector<double> draws;
    for (int i = 0; i < 8; ++i) draws.push_back(RandomUniform());
    return draws;
  };
  EXPECT_EQ(sequence(36000.0), sequence(36000.0));
  EXPECT_NE(sequence(36000.0), sequence(36000.0 + 1.0 / platform::kTicksPerSecond));
  EXPECT_NE(sequence(36000.0), sequence(50000.0));
}

TEST_F(RandomPickTest, ADrawMapsToItsIntegerPartTimesNPlusOne) {
  struct Case {
    double u;
    int n;
    int pick;
  } cases[] = {{0.0, 3, 1},    {0.3333, 3, 1},     {0.3334, 3, 2}, {0.5, 3, 2},
               {0.6667, 3, 3}, {0.999999, 21, 21}, {0.5, 21, 11},  {0.5, 6, 4},
               {1.0, 6, 6},    {-0.5, 6, 1},       {0.5, 0, 1},    {0.5, 1, 1}};
  for (const Case& c : cases) {
    SetRandomSource([&] { return c.u; });
    EXPECT_EQ(RandomPick(c.n), c.pick) << c.u << " x " << c.n;
  }
}

}  // namespace
}  // namespace door
