// Independent calls of one test run side by side, each on a thread of its own, so that the
// real programs' pauses pass once for all of them rather than one after another. GoogleTest's
// assertions may be made on those threads: a failed ASSERT ends only the call it stands in,
// and an exception that leaves a call is a failure of the test, as it is on the test's thread.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <exception>
#include <functional>
#include <thread>
#include <vector>

namespace support {

// Runs call(0) ... call(count - 1) side by side.
inline void SideBySide(std::size_t count, const std::function<void(std::size_t)>& call) {
  std::vector<std::jthread> threads;
  threads.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    threads.emplace_back([&call, i] {
      try {
        call(i);
      } catch (const std::exception& error) {
        ADD_FAILURE() << "an exception left the call: " << error.what();
      } catch (...) {
        ADD_FAILURE() << "an exception left the call";
      }
    });
  }
}

inline void SideBySide(const std::vector<std::function<void()>>& calls) {
  SideBySide(calls.size(), [&calls](std::size_t i) { calls[i](); });
}

}  // namespace support
