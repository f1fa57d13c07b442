// A caller who floods the door with keys and never reads what it sends back, on the real
// program: a telnet client with a 4 KiB receive window (the door's socket as standard I/O, its
// send buffer as small), and a terminal whose master nobody reads. The door's echo soon fills
// the line and every write of the door waits. The door must never block on it: a caller who
// takes nothing for 60 seconds is a lost carrier (the call ends as after a hang-up), and a
// hang-up signal during the stalled write ends the call within a second, every time.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "door/vantry/kit.h"
#include "support/caller_script.h"
#include "support/door_call.h"
#include "support/play_folder.h"
#include "support/side_by_side.h"

namespace {

using support::DoorCall;
using support::PlayFolder;

constexpr int kWindow = 4096;

// The door started for a caller on `line`, past the title's pauses, at the question whose
// every wrong answer is echoed and asked again (so that a flood of them is all output).
std::unique_ptr<DoorCall> AtTheInstructions(const PlayFolder& folder, support::LineKind line,
                                            support::DoorCallOptions options = {}) {
  folder.WriteCall();
  folder.CopyHelpFile();
  // Every file open to any user, for a door run as another user.
  for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
    std::filesystem::permissions(entry.path(), std::filesystem::perms(0666));
  }
  std::filesystem::permissions(folder.path(), std::filesystem::perms(0777));
  options.line = line;
  options.socket_buffer_bytes = kWindow;
  std::unique_ptr<DoorCall> call = DoorCall::Start(folder.path(), options);
  support::Walker walker(*call);
  const support::Road road = support::ToInstructions();
  EXPECT_TRUE(walker.Walk(road)) << walker.problem();
  folder.WriteFile("DOOR.SYS", "");  // whatever stands here at the end was written back
  return call;
}

// Types keys as fast as the line takes them, reading nothing, for `seconds`.
void Flood(DoorCall& call, double seconds) {
  const std::string keys(4096, 'x');
  const int fd = call.child().end();
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < end) {
    if (send(fd, keys.data(), keys.size(), MSG_DONTWAIT | MSG_NOSIGNAL) < 0 &&
        write(fd, keys.data(), keys.size()) < 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
}

double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Floods the door, then reads nothing: the door must let go of the call after the minute's
// bound, as after a hang-up, neither sooner nor much later.
void ExpectLetGoAfterAMinute(DoorCall* call, const PlayFolder& folder) {
  const auto start = std::chrono::steady_clock::now();
  Flood(*call, 1);
  const long long sent = call->BytesSent();
  std::this_thread::sleep_for(std::chrono::seconds(2));
  EXPECT_EQ(call->BytesSent(), sent) << "the door's writes were not held up";
  // The door is let go once a minute passes without a byte taken. Nothing is read meanwhile:
  // WaitExit would read the line, so the process is only looked at.
  while (SecondsSince(start) < 70 && !call->child().TryReap()) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  const double seconds = SecondsSince(start);
  EXPECT_EQ(call->child().status(), door::kExitNormal);
  EXPECT_GT(seconds, 60);
  EXPECT_LT(seconds, 70);
  EXPECT_EQ(folder.ReadFile("DOOR.SYS").substr(0, 7), "COM1:\r\n");
}

TEST(StalledCaller, ACallerWhoTakesNothingForAMinuteIsALostCarrier) {
  PlayFolder folder;
  std::unique_ptr<DoorCall> call = AtTheInstructions(folder, support::LineKind::kSocket);
  ExpectLetGoAfterAMinute(call.get(), folder);
}

// The door on a pseudo-terminal it cannot open again without blocking, started through
// `launcher` (a program and its arguments before the door's path): its writes then go through
// the BBS's blocking description, and the minute's bound must hold there too.
void ExpectTheBoundWithoutAReopen(const std::vector<std::string>& launcher) {
  PlayFolder folder;
  support::DoorCallOptions options;
  options.binary = launcher.front();
  options.args.assign(launcher.begin() + 1, launcher.end());
  options.args.push_back(BRAWLTON_BINARY);
  options.args.push_back(std::string(support::kConfigName));
  std::unique_ptr<DoorCall> call = AtTheInstructions(folder, support::LineKind::kPty, options);
  // Only the descriptors it was given reach the terminal: no description of its own.
  const std::string fds = "/proc/" + std::to_string(call->pid()) + "/fd";
  int to_terminal = 0;
  for (const auto& entry : std::filesystem::directory_iterator(fds)) {
    std::error_code error;
    if (std::filesystem::read_symlink(entry.path(), error).string().starts_with("/dev/pts/")) {
      ++to_terminal;
    }
  }
  EXPECT_EQ(to_terminal, 3) << "the door opened its terminal again";
  ExpectLetGoAfterAMinute(call.get(), folder);
}

// As another user on the caller's pseudo-terminal (root's, mode 0620).
TEST(StalledCaller, TheBoundHoldsWhenTheLineCannotBeOpenedAgain) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to run the door as another user";
  if (access("/usr/bin/setpriv", X_OK) != 0) GTEST_SKIP() << "no setpriv";
  ExpectTheBoundWithoutAReopen(
      {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"});
}

// Without /proc: a mount namespace of its own with an empty /proc.
TEST(StalledCaller, TheBoundHoldsWithoutProc) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root for a mount namespace";
  if (access("/usr/bin/unshare", X_OK) != 0) GTEST_SKIP() << "no unshare";
  ExpectTheBoundWithoutAReopen({"/usr/bin/unshare", "-m", "/bin/sh", "-c",
                                "mount -t tmpfs none /proc && exec \"$@\"", "sh"});
}

// Many doors at once, each signalled at a different moment of its stalled writes, on both
// kinds of line and with both hang-up signals: not one signal may be lost.
TEST(StalledCaller, AHangUpSignalDuringAStalledWriteEndsTheCallAtOnceEveryTime) {
  constexpr int kDoors = 12;
  struct Run {
    std::optional<int> exit_code;
    double seconds_to_exit = 0;
    std::string door_sys;
  };
  std::vector<Run> runs(kDoors);
  support::SideBySide(kDoors, [&runs](std::size_t i) {
    PlayFolder folder;
    const auto line = i % 2 == 0 ? support::LineKind::kSocket : support::LineKind::kPty;
    std::unique_ptr<DoorCall> call = AtTheInstructions(folder, line);
    Flood(*call, 0.5 + 0.25 * static_cast<double>(i));
    const auto signalled = std::chrono::steady_clock::now();
    call->Signal(i % 4 < 2 ? SIGHUP : SIGTERM);
    while (SecondsSince(signalled) < 5 && !call->child().TryReap()) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    runs[i] = {call->child().status(), SecondsSince(signalled), folder.ReadFile("DOOR.SYS")};
  });
  for (int i = 0; i < kDoors; ++i) {
    SCOPED_TRACE("door " + std::to_string(i));
    EXPECT_EQ(runs[i].exit_code, door::kExitNormal);
    EXPECT_LT(runs[i].seconds_to_exit, 1.0);
    EXPECT_EQ(runs[i].door_sys.substr(0, 7), "COM1:\r\n");
  }
}

}  // namespace
