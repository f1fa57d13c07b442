// The key-to-echo measurement every line of the benchmarks shares (the door on a pty, the
// server's telnet, SSH and web callers): a caller with WaitFor, Type and Drain follows the
// script to the ring-name prompt, then types keys one at a time, each when the last one's echo
// came, timing each from typing to its echo.
#pragma once

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "call_scripts.h"
#include "pty_node.h"
#include "support/play_folder.h"
#include "support/program_call.h"

namespace bench {

inline double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

template <typename Caller>
std::vector<double> EchoTimes(Caller& caller, int keys) {
  constexpr double kStepTimeout = 30;
  const std::string letters = "abcdeghijk";  // no colour or position sequence holds them
  for (const ScriptStep& step : UpToRingName()) {
    if (!caller.WaitFor(step.text, kStepTimeout)) {
      throw std::runtime_error("the door never sent \"" + step.text + "\"");
    }
    caller.Type(step.typed);
  }
  if (!caller.WaitFor(kRingNamePrompt, kStepTimeout)) throw std::runtime_error("no ring name");
  caller.Drain(0.2);
  std::vector<double> times;
  for (int i = 0; i < keys; ++i) {
    const std::string key(1, letters[static_cast<std::size_t>(i) % letters.size()]);
    const double start = Now();
    caller.Type(key);
    if (!caller.WaitFor(key, 2)) throw std::runtime_error("no echo of key " + std::to_string(i));
    times.push_back(Now() - start);
  }
  return times;
}

// The median echo of the door reached directly on a pty, in a play folder of its own: the
// figure the server's ways in are measured against in the same run.
inline double DirectEchoMedian(int keys) {
  support::PlayFolder folder;
  folder.WriteCall();
  folder.CopyHelpFile();
  support::PtyOptions direct_options;
  direct_options.args = {support::kConfigName};
  support::PtyCall direct(folder.path(), direct_options);
  return Median(EchoTimes(direct, keys));
}

}  // namespace bench
