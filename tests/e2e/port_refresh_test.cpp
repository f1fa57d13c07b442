// The port refresh on the real program: after 50 seconds of the caller's silence the door
// closes and reopens the line for two seconds, without hanging up. A caller on a terminal the
// BBS handed over in cooked mode who types a key just then must see it echoed once (the
// door's own echo: the terminal stays in the raw mode the door set), and the key counts. The
// line's handling of that key is tested in-process too (unit.TerminalStreamLine), and the
// refresh's timing in virtual time (sim.Input); this soak test shows the real program's timer.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "support/caller_script.h"
#include "support/door_call.h"
#include "support/play_folder.h"

namespace {

TEST(PortRefresh, AKeyTypedDuringTheRefreshIsEchoedOnceAndKept) {
  support::PlayFolder folder;
  folder.WriteCall();
  folder.CopyHelpFile();
  std::unique_ptr<support::DoorCall> call = support::DoorCall::Start(folder.path());
  support::Walker walker(*call);
  const support::Road road = support::ToInstructions();
  ASSERT_TRUE(walker.Walk(road)) << walker.problem();
  // 51 seconds of silence: the refresh began at 50 and holds the line closed until 52.
  call->Drain(51);
  const std::size_t before = call->received().size();
  call->Type("z");
  // A key not echoed by the terminal and kept: the answer is no, so the instructions are
  // skipped and the next question comes.
  EXPECT_TRUE(call->WaitFor(support::prompt::kNewPlayer, 10));
  const std::string after = call->received().substr(before);
  EXPECT_EQ(std::count(after.begin(), after.end(), 'z'), 1) << after;
  call->Vanish(support::Vanish::kPtyClosed);
  EXPECT_EQ(call->WaitExit(5), 0);
}

}  // namespace
