// Independent calls of one test run side by side, each on a thread of its own, so that the
// real programs' pauses pass once for all of them rather than one after another. GoogleTest's
// assertions may be made on those threads: a failed ASSERT ends only the call it stands in.
#pragma once

#include <functional>
#include <thread>
#include <vector>

namespace support {

inline void SideBySide(const std::vector<std::function<void()>>& calls) {
  std::vector<std::thread> threads;
  threads.reserve(calls.size());
  for (const std::function<void()>& call : calls) threads.emplace_back(call);
  for (std::thread& thread : threads) thread.join();
}

}  // namespace support
