// A shared file locked by another program, on the real door: a lock held exclusively (a
// backup script, a stopped process) or shared (a local user who can only read the file) on
// the roster Users.Dat, on the top-ten lock BRT1.LCK, and on the error log VANTRY.ERR. The door
// waits for the lock at most 15 seconds, and its wait ends for the call's events:
//
//   - the caller vanishes during the wait (SIGHUP, SIGTERM, the pty closed, the socket
//     closed): the door ends within a second, the normal way (the drop file written back, exit
//     0); when the wait was the error trap's, for the log line, the line is given up and the
//     trap's exit 1 comes at once;
//   - nobody lets go of the lock: the wait runs out into the error trap, exit 1, with a line in
//     VANTRY.ERR that names the locked file (none when the locked file is VANTRY.ERR itself).
//
// Every file and kind of lock, each with its five doors (four ways of vanishing and the bound),
// run side by side in one test, since each door spends its real 16 seconds of greeting and some
// their 15 of waiting.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

#include "door/vantry/kit.h"
#include "support/caller_script.h"
#include "support/door_call.h"
#include "support/play_folder.h"
#include "support/shared_files.h"
#include "support/side_by_side.h"

namespace {

using support::DoorCall;
using support::PlayFolder;
using support::Step;
using support::Vanish;

constexpr char kEarlierLog[] = "Vantry: an earlier line\r\n";

enum class Kind { kExclusive, kShared };

struct FileCase {
  std::string file;
  Kind kind;
};

// A lock of another program on one file of the folder, held while the object lives.
class HeldLock {
 public:
  HeldLock(const std::filesystem::path& path, Kind kind) {
    fd_ = open(path.c_str(), (kind == Kind::kShared ? O_RDONLY : O_RDWR) | O_CLOEXEC);
    EXPECT_GE(fd_, 0) << path;
    struct flock request {};
    request.l_type = kind == Kind::kShared ? F_RDLCK : F_WRLCK;
    request.l_whence = SEEK_SET;
    EXPECT_EQ(fcntl(fd_, F_OFD_SETLK, &request), 0) << path;
  }
  ~HeldLock() {
    if (fd_ >= 0) close(fd_);
  }
  HeldLock(const HeldLock&) = delete;
  HeldLock& operator=(const HeldLock&) = delete;

 private:
  int fd_ = -1;
};

// True when the process has a file of this name open: the door opens the file it locks first,
// and holds it open while it waits for the lock.
bool HasOpen(pid_t pid, const std::string& name) {
  const std::filesystem::path fds = "/proc/" + std::to_string(pid) + "/fd";
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(fds, error)) {
    std::filesystem::path target = std::filesystem::read_symlink(entry.path(), error);
    if (!error && target.filename() == name) return true;
  }
  return false;
}

bool WaitUntilOpen(DoorCall& call, const std::string& name, double seconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < end) {
    if (HasOpen(call.pid(), name)) return true;
    call.Drain(0.02);
  }
  return false;
}

// The road to the place where the door takes the lock, and the answer that makes it take it.
struct Approach {
  std::vector<Step> road;
  Step last;
};

Approach ApproachTo(const std::string& file) {
  std::vector<Step> greeting = support::ToInstructions();
  Step instructions = greeting.back();
  instructions.type = "n";
  greeting.pop_back();
  if (file == "BRT1.LCK") {
    // A returning wrestler declines the weights; the top-ten offer takes the list's lock.
    greeting.push_back(instructions);
    greeting.push_back({"gate", {support::prompt::kGate}, "n"});
    return {greeting, {"offer", {support::prompt::kOffer}, "y"}};
  }
  // Users.Dat: looked up after the greeting. VANTRY.ERR: the same lookup fails (the roster is
  // a folder here) and the error trap logs it.
  return {greeting, instructions};
}

void Prepare(const PlayFolder& folder, const std::string& file) {
  folder.WriteCall();
  folder.CopyHelpFile();
  folder.WriteFile("VANTRY.ERR", kEarlierLog);
  folder.WriteFile("BRT1.LCK", "");
  if (file == "VANTRY.ERR") {
    std::filesystem::create_directory(folder.PathOf("Users.Dat"));
  } else {
    support::WriteRoster(folder.path(), {support::Player("John Smith", 205)});
  }
  door::TopTenList list{};
  list[0] = door::TopTenEntry{1500, "Other One"};
  support::WriteTopTen(folder.path(), list);
}

struct Outcome {
  std::string problem;
  std::optional<int> exit_code;
  double seconds_after = 0;  // from the vanishing, or from the start of the wait
};

// The door walked to the lock wait; then `how` (nullopt: nobody does anything).
Outcome Play(const PlayFolder& folder, const FileCase& c, std::optional<Vanish> how) {
  Outcome outcome;
  HeldLock lock(folder.PathOf(c.file), c.kind);
  support::DoorCallOptions options;
  options.line = how ? support::LineOf(*how) : support::LineKind::kPty;
  std::unique_ptr<DoorCall> call = DoorCall::Start(folder.path(), options);
  support::Walker walker(*call);
  Approach approach = ApproachTo(c.file);
  if (!walker.Walk(approach.road) || !walker.Reach(approach.last)) {
    outcome.problem = walker.problem();
    return outcome;
  }
  folder.WriteFile("DOOR.SYS", "");  // whatever stands here at the end was written back
  call->Type(approach.last.type);
  if (!WaitUntilOpen(*call, c.file, 15)) {
    outcome.problem = "the door never waited for " + c.file;
    return outcome;
  }
  const auto start = std::chrono::steady_clock::now();
  if (how) {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // well inside the wait
    call->Vanish(*how);
    outcome.exit_code = call->WaitExit(5);
    outcome.seconds_after =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() - 0.3;
  } else {
    outcome.exit_code = call->WaitExit(30);
    outcome.seconds_after =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  return outcome;
}

std::string CaseName(const FileCase& c) {
  std::string name = c.file.substr(0, c.file.find('.'));
  return name + (c.kind == Kind::kShared ? "Shared" : "Exclusive");
}

// Every file and kind of lock with every way its wait ends: thirty doors side by side, so that
// their real greetings and waits pass once for all.
TEST(LockHeldByAnother, EachSharedFilesWaitEndsForAHangUpAndRunsOutIntoTheErrorTrap) {
  const std::vector<FileCase> files = {
      FileCase{"Users.Dat", Kind::kExclusive},  FileCase{"Users.Dat", Kind::kShared},
      FileCase{"BRT1.LCK", Kind::kExclusive},   FileCase{"BRT1.LCK", Kind::kShared},
      FileCase{"VANTRY.ERR", Kind::kExclusive}, FileCase{"VANTRY.ERR", Kind::kShared}};
  const std::vector<std::optional<Vanish>> ways = {
      Vanish::kSighup, Vanish::kSigterm, Vanish::kPtyClosed, Vanish::kSocketClosed, std::nullopt};
  struct Run {
    FileCase file;
    std::optional<Vanish> way;
    std::unique_ptr<PlayFolder> folder;
    Outcome outcome;
  };
  std::vector<Run> runs;
  for (const FileCase& c : files) {
    for (const std::optional<Vanish>& way : ways) {
      runs.push_back({c, way, std::make_unique<PlayFolder>(), {}});
      Prepare(*runs.back().folder, c.file);
    }
  }
  support::SideBySide(runs.size(), [&runs](std::size_t i) {
    Run& run = runs[i];
    run.outcome = Play(*run.folder, run.file, run.way);
  });

  for (const Run& run : runs) {
    const FileCase& c = run.file;
    const Outcome& outcome = run.outcome;
    const PlayFolder& folder = *run.folder;
    const bool in_error_trap = c.file == "VANTRY.ERR";
    SCOPED_TRACE(CaseName(c) + ", " +
                 (run.way ? support::VanishName(*run.way) : std::string("nobody lets go")) +
                 ", folder " + folder.path().string());
    EXPECT_EQ(outcome.problem, "");
    if (!outcome.problem.empty()) continue;
    const std::string log = folder.ReadFile("VANTRY.ERR");
    if (run.way) {
      EXPECT_LT(outcome.seconds_after, 1.0);
      if (in_error_trap) {
        EXPECT_EQ(outcome.exit_code, door::kExitError);
      } else {
        EXPECT_EQ(outcome.exit_code, door::kExitNormal);
        EXPECT_EQ(folder.ReadFile("DOOR.SYS").substr(0, 7), "COM1:\r\n");
      }
      EXPECT_EQ(log, kEarlierLog);
      continue;
    }
    EXPECT_EQ(outcome.exit_code, door::kExitError);
    // The 15-second bound, then (unless the wait was already the trap's) the error trap's own
    // 7 seconds on the local screen.
    const double expected = in_error_trap ? 15 : 22;
    EXPECT_GT(outcome.seconds_after, expected - 1);
    EXPECT_LT(outcome.seconds_after, expected + 2);
    EXPECT_EQ(folder.ReadFile("DOOR.SYS"), "");  // the error trap writes nothing back
    if (in_error_trap) {
      EXPECT_EQ(log, kEarlierLog);  // the log itself is the locked file
    } else {
      EXPECT_EQ(log.substr(0, sizeof kEarlierLog - 1), kEarlierLog);
      EXPECT_NE(log.find("Vantry: ERROR #  70  in Line 0  ON "), std::string::npos) << log;
      EXPECT_NE(log.find("(" + c.file + " locked)\r\n"), std::string::npos) << log;
    }
  }
}

}  // namespace
