// Linked into every test program: each test ends with the kit let go of the platform it was
// given. A test attaches a simulated platform that lives in its fixture or on its stack; a
// later test of the same program that reaches the kit (a lock wait does) must not find it.
#include <gtest/gtest.h>

#include "door/vantry/kit.h"

namespace {

class LetGoOfThePlatform : public ::testing::EmptyTestEventListener {
  void OnTestEnd(const ::testing::TestInfo&) override { door::kit.io = {}; }
};

const bool installed = [] {
  ::testing::UnitTest::GetInstance()->listeners().Append(new LetGoOfThePlatform);
  return true;
}();

}  // namespace
