// GetInput fed a caller's bytes, any bytes at any pace, on the simulated platform in virtual
// time. The first byte is the answer's length limit (0-79, none above that), the second the
// time limit in seconds (0: none); the rest is what the caller sends, a byte 0xFF in it
// standing for a pause of a minute (long enough to cross the port refresh's windows), up to
// eight of them. The prompts follow one another until the caller hangs up after the last byte;
// every answer stays inside its limit, and the call ends through the kit's normal end.
#include <algorithm>
#include <string>

#include "door/vantry/guards.h"
#include "door/vantry/kit.h"
#include "door/vantry/vantry.h"
#include "fuzz_support.h"

namespace {

constexpr std::size_t kUnlimitedAnswerBound = 4096;
constexpr int kMaxPauses = 8;

void PrepareRemoteCall(platform::sim::SimPlatform& sim) {
  using door::state;
  state.local_display = -1;
  state.local_mode = 0;
  state.ansi_detected = -1;
  state.colour_allowed = -1;
  state.crlf = "\r\n";
  state.esc = "\x1b";
  state.inactivity_limit = 240;
  state.time_limit = 60;
  state.program_title = "Brawlton";
  state.start_minute = door::MinuteOfDay();
  door::AttachHandlers();
  sim.line.Open();
  door::kit.port_opened = true;
  door::kit.enabled[static_cast<int>(door::Event::kCarrierLost)] = true;
  sim.console.SetWindow(1, 23);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const int max_length = data[0] < 80 ? data[0] : 0;
  const int time_limit = data[1];
  platform::sim::SimPlatform& sim = fuzz::FreshDoor();
  PrepareRemoteCall(sim);
  const double start = sim.clock.now();
  double at = start;
  std::string burst;
  int pauses = 0;
  for (std::size_t i = 2; i < size; ++i) {
    // Past a few pauses the byte is just a byte: many minutes of time-limit answers would
    // spend the fuzzer's time on the same loop.
    if (data[i] != 0xFF || ++pauses > kMaxPauses) {
      burst.push_back(static_cast<char>(data[i]));
      continue;
    }
    sim.line.Inject(burst, at);
    burst.clear();
    at += 60;
  }
  sim.line.Inject(burst, at);
  sim.line.HangUpAt(at + 1);
  const double span = at + 1 - start;
  // No call of this input can last longer than its pauses, the time limit or the caller's
  // silence allow: beyond that the door has stopped listening (a SimTimeout is a finding).
  sim.waiter.SetTimeLimit(at + 2 * 3600.0);

  fuzz::InScratchFolder here;  // the end of the call may write its log
  int answers = 0;
  const int code = door::RunDoor([&] {
    for (;;) {
      door::GetInput(max_length, time_limit);
      ++answers;
      const std::size_t length = door::state.input_text.size();
      fuzz::Require(length <= kUnlimitedAnswerBound, "an answer is bounded");
      if (max_length > 0) {
        fuzz::Require(length <= static_cast<std::size_t>(std::max(max_length, 2)),
                      "an answer keeps its length limit");
      }
      // Each answer takes a byte, or a time limit's worth of the caller's pauses.
      fuzz::Require(answers <= static_cast<double>(size) + span / std::max(time_limit, 1) + 10,
                    "the prompts come to an end");
    }
  });
  fuzz::Require(code == door::kExitNormal, "the call ends normally");
  return 0;
}
