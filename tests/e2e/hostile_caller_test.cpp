// The real program on a pseudo-terminal against a caller who floods the line: at the one
// question that takes an answer of any length (the ring name of a new wrestler) the caller
// sends 100 KB of one key, then 10 MB more (2 MB to a door built with AddressSanitizer),
// without ENTER. The door's peak memory (VmHWM of the process) after the large flood stands
// where it stood after the 100 KB, and the call goes on and ends normally, with the ring name
// cut to its field.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <optional>
#include <string>

#include "door/vantry/kit.h"
#include "game/brt1/roster.h"
#include "support/play_folder.h"
#include "support/program_call.h"
#include "support/sanitized.h"

namespace {

using support::kSanitized;
// The door under AddressSanitizer takes several times as long a byte: it gets a smaller flood.
constexpr std::size_t kLargeFlood = (kSanitized ? 2 : 10) * 1024 * 1024;

using support::PlayFolder;
using support::PtyCall;
using support::PtyOptions;

// The process's peak resident memory in kB, from /proc; nullopt when it cannot be read.
std::optional<long> PeakKilobytes(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  }
  return std::nullopt;
}

// Sends `bytes` of the key `key`, reading the door's output between the pieces so that neither
// side of the terminal waits on the other. The first pieces are small: until the answer is
// full the door echoes every byte with a cursor move (20 bytes for 1), after that nothing.
void Flood(PtyCall& call, std::size_t bytes, char key) {
  const std::string piece(64 * 1024, key);
  for (std::size_t sent = 0; sent < bytes;) {
    const std::size_t size = std::min(sent < 8 * 1024 ? 256 : piece.size(), bytes - sent);
    call.Type(std::string_view(piece).substr(0, size));
    sent += size;
    call.Drain(0.002);
  }
}

// Waits until the door has taken everything typed so far: a backspace typed last is echoed
// only once the door has read every byte before it.
bool Settled(PtyCall& call) {
  const std::size_t before = call.received().size();
  call.Type("\x7f");
  for (int i = 0; i < 600; ++i) {
    if (call.received().find("\b \b", before) != std::string::npos) return true;
    call.Drain(0.1);
  }
  return false;
}

TEST(HostileCaller, AFloodOfTenMegabytesLeavesThePeakMemoryFlat) {
  PlayFolder folder;
  folder.WriteCall();
  PtyOptions options;
  options.args = {support::kConfigName};
  PtyCall call(folder.path(), options);
  ASSERT_TRUE(call.WaitFor("music capabilities?", 10)) << call.screen().Dump();
  call.Type("n");
  ASSERT_TRUE(call.WaitFor("instructions? (Y/N)", 30)) << call.screen().Dump();
  call.Type("n");
  ASSERT_TRUE(call.WaitFor("New Player? (Y/N)", 10)) << call.screen().Dump();
  call.Type("y");
  ASSERT_TRUE(call.WaitFor("What's your height", 10)) << call.screen().Dump();
  call.Type("6'1''\r");
  ASSERT_TRUE(call.WaitFor("What's your age?", 10)) << call.screen().Dump();
  call.Type("28");
  ASSERT_TRUE(call.WaitFor("What's your sex? (M/F)", 10)) << call.screen().Dump();
  call.Type("m");
  ASSERT_TRUE(call.WaitFor("Tough Guy?", 10)) << call.screen().Dump();

  Flood(call, 100 * 1024, 'x');
  ASSERT_TRUE(Settled(call)) << "the door did not take the first 100 KB";
  const std::optional<long> after_small = PeakKilobytes(call.pid());
  Flood(call, kLargeFlood, 'x');
  ASSERT_TRUE(Settled(call)) << "the door did not take the large flood";
  const std::optional<long> after_large = PeakKilobytes(call.pid());
  ASSERT_TRUE(after_small && after_large);
  std::printf("peak memory after 100 KB: %ld kB, after %zu MB more: %ld kB\n", *after_small,
              kLargeFlood >> 20, *after_large);
  // A hundred times the bytes may cost a few pages of allocator noise, nothing like the flood.
  EXPECT_LE(*after_large - *after_small, 256) << "kB more at the peak after the large flood";

  call.Type("\r");
  ASSERT_TRUE(call.WaitFor("lift weights? (y/n)", 10)) << call.screen().Dump();
  call.Type("n");
  ASSERT_TRUE(call.WaitFor("Top Ten List? [Y/n]", 10)) << call.screen().Dump();
  call.Type("n");
  EXPECT_EQ(call.WaitExit(10), door::kExitNormal);
  const std::string roster = folder.ReadFile("Users.Dat");
  ASSERT_EQ(roster.size(), game::kRecordSize);
  EXPECT_EQ(roster.substr(37, 25), std::string(25, 'X')) << "the ring name cut to its field";
}

}  // namespace
