// The console terminal's key bytes, any bytes at any pace. The first byte sets the pace: four
// gaps, two bits each, taken in turn between the bytes that follow (none, 10 ms, 40 ms past
// the lone-ESC time-out, or 0.6 s past the sequence time-out). The keys decoded do not depend
// on when they are asked for, as long as no more are waiting than the decoder keeps; a held
// ESC or sequence always settles by its deadline.
#include <vector>

#include "fuzz_support.h"
#include "platform/real/key_decoder.h"

namespace {

using platform::real::KeyDecoder;

constexpr double kGaps[4] = {0.0, 0.01, 0.04, 0.6};

// Every key there is after the last byte, asking at the decoder's deadlines.
void Drain(KeyDecoder& decoder, double now, std::vector<platform::PcKey>& keys) {
  for (int round = 0; round < 4; ++round) {
    while (std::optional<platform::PcKey> key = decoder.Poll(now)) keys.push_back(*key);
    double deadline = decoder.Deadline();
    if (deadline == platform::real::kNever) return;
    fuzz::Require(deadline >= now - 1, "a deadline is never long past");
    now = std::max(now, deadline);
  }
  fuzz::Require(decoder.Deadline() == platform::real::kNever, "a held sequence settles");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t pace = data[0];
  KeyDecoder eager;  // asked after every byte
  KeyDecoder lazy;   // asked only at the end
  std::vector<platform::PcKey> eager_keys;
  std::vector<platform::PcKey> lazy_keys;
  double now = 100;
  for (std::size_t i = 1; i < size; ++i) {
    now += kGaps[(pace >> (2 * (i % 4))) & 3];
    eager.Feed(data[i], now);
    lazy.Feed(data[i], now);
    while (std::optional<platform::PcKey> key = eager.Poll(now)) eager_keys.push_back(*key);
    fuzz::Require(!eager.Ready(), "a polled decoder holds no finished key");
  }
  Drain(eager, now, eager_keys);
  Drain(lazy, now, lazy_keys);
  // What the queue kept, and the ESC still held when it was read.
  fuzz::Require(lazy_keys.size() <= KeyDecoder::kMaxQueued + 1, "the queue is bounded");
  if (eager_keys.size() < KeyDecoder::kMaxQueued) {
    fuzz::Require(lazy_keys == eager_keys, "the keys do not depend on when they are asked for");
  }
  return 0;
}
