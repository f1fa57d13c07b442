// Independent calls of one test run side by side, each on a thread of its own, so that the
// real programs' pauses pass once for all of them rather than one after another. GoogleTest's
// assertions may be made on those threads: a failed ASSERT ends only the call it stands in,
// and an exception that leaves a call is a failure of the test, as it is on the test's thread.
#pragma once

#include <gtest/gtest.h>

#include <exception>
#include <functional>
#include <thread>
#include <vector>

namespace support {

inline void SideBySide(const std::vector<std::function<void()>>& calls) {
  std::vector<std::jthread> threads;
  threads.reserve(calls.size());
  for (const std::function<void()>& call : calls) {
    threads.emplace_back([&call] {
      try {
        call();
      } catch (const std::exception& error) {
        ADD_FAILURE() << "an exception left the call: " << error.what();
      } catch (...) {
        ADD_FAILURE() << "an exception left the call";
      }
    });
  }
}

}  // namespace support
