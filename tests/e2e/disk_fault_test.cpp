// The shared files on a full disk or in a read-only folder, on the real program: the roster
// when a new wrestler is enrolled, the top-ten files when a match ends, the drop file when the
// call ends, and the error log itself. The door must take each fault to its error trap: the
// message on the sysop's screen, a line in VANTRY.ERR where it can be written, exit code 1,
// and every file exactly as it was before (byte for byte) -- never half a record, half a list,
// half a drop file or half a log line.
//
// The disk is a tmpfs of 128 KiB mounted over the play folder in a mount namespace of the test
// process's own, filled to its last page once the files are laid out; the read-only folder is
// the same tmpfs remounted read-only. Both need root (the CI runs as root); without it only the
// read-only folder is tried, with the folder's write permissions taken away.
#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <regex>

#include "door/vantry/kit.h"
#include "support/caller_script.h"
#include "support/door_call.h"
#include "support/play_folder.h"
#include "support/shared_files.h"
#include "support/side_by_side.h"

namespace {

using support::PlayFolder;
using support::Road;

// The files whose bytes must come through every fault unchanged.
const std::vector<std::string> kWatched = {"Users.Dat", "BRT1.BUL", "BRT1.BLT",
                                           "BRT1G.BLT", "DOOR.SYS", "VANTRY.ERR"};

// A mount namespace of this process's own, so that the test's mounts are seen by it and its
// children alone and vanish with it.
bool PrivateMounts() {
  static const bool ready = [] {
    if (geteuid() != 0) return false;
    if (unshare(CLONE_NEWNS) != 0) return false;
    return mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
  }();
  return ready;
}

// A small tmpfs over a play folder, detached again at the end.
class SmallDisk {
 public:
  explicit SmallDisk(const PlayFolder& folder) : path_(folder.path().string()) {
    mounted_ = mount("tmpfs", path_.c_str(), "tmpfs", 0, "size=128k,mode=0777") == 0;
  }
  ~SmallDisk() {
    if (mounted_) umount2(path_.c_str(), MNT_DETACH);
  }
  bool mounted() const { return mounted_; }

  // Takes every free page: a write that needs one more fails with ENOSPC.
  void Fill() const {
    int fd = open((path_ + "/FILLER").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    std::string page(4096, 'F');
    while (write(fd, page.data(), page.size()) > 0) {
    }
    while (write(fd, "F", 1) > 0) {
    }
    close(fd);
  }
  bool MakeReadOnly() const {
    return mount(nullptr, path_.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
  }

 private:
  std::string path_;
  bool mounted_ = false;
};

enum class Fault { kFullDisk, kReadOnly };

struct DiskCase {
  std::string name;
  Fault fault;
  std::string roster;      // "empty", "others" (2 records) or "page" (62 records, 4092 bytes)
  std::string error_log;   // "room" (one old line) or "page" (4090 bytes, its page all but full)
  bool long_drop_file;     // a DOOR.SYS of LF lines whose CR LF write-back needs another page
  std::string through;     // "lookup", "enrol", "match" or "hang up"
  std::string error_text;  // the error trap's message
  bool logged;             // a line appended to VANTRY.ERR
};

const std::vector<DiskCase>& Cases() {
  static const std::vector<DiskCase> cases = {
      {"RosterAppendNeedsANewPage", Fault::kFullDisk, "empty", "room", false, "enrol",
       "Device I/O Error", true},
      {"RosterAppendCrossesAPage", Fault::kFullDisk, "page", "room", false, "enrol",
       "Device I/O Error", true},
      {"TopTenUpdateAfterAMatch", Fault::kFullDisk, "others", "room", false, "match",
       "Device I/O Error", true},
      {"DropFileWriteBack", Fault::kFullDisk, "others", "room", true, "hang up", "Device I/O Error",
       true},
      {"ErrorLogItselfFull", Fault::kFullDisk, "page", "page", false, "enrol", "Device I/O Error",
       false},
      {"ReadOnlyFolder", Fault::kReadOnly, "others", "room", false, "lookup", "Permission denied",
       false},
  };
  return cases;
}

std::vector<game::PlayerRecord> RosterOf(const std::string& kind) {
  std::vector<game::PlayerRecord> records;
  const int count = kind == "page" ? 62 : kind == "others" ? 2 : 0;
  for (int i = 1; i <= count; ++i) {
    records.push_back(support::Player("Player " + std::to_string(i), 260, 500));
  }
  if (kind == "others") records.push_back(support::Player("John Smith", 260, 0));
  return records;
}

std::string ErrorLogOf(const std::string& kind) {
  const std::string line = "Vantry: ERROR #  53  in Line 0  ON 12-23-1993 AT 10:00:00\r\n";
  if (kind != "page") return line;
  std::string log;
  while (log.size() + line.size() <= 4090) log += line;
  log.resize(4088, '.');
  return log + "\r\n";
}

support::DoorSys DropFileOf(bool long_drop_file) {
  support::DoorSys door_sys;
  if (long_drop_file) {
    door_sys.line_end = "\n";
    // The kept lines are written back as they were read: only the line ends grow.
    std::size_t size = support::DoorSysText(door_sys).size();
    door_sys.main_path += std::string(4080 - size, 'P');
  }
  return door_sys;
}

Road RoadOf(const std::string& through) {
  if (through == "match") {
    // A returning heavy wrestler who quits the match at once: a loss rewrites the lists too.
    Road road = support::HeavyRoad("n");
    road[support::StepIndex(road, "hold")] =
        support::Step{"hold", {support::prompt::kHold}, "22\r", support::Step::Kind::kType, 0};
    road.resize(support::StepIndex(road, "hold") + 1);
    return road;
  }
  // A new caller: the roster is first opened after the instructions, and first written after
  // the ring name.
  Road road = support::NewPlayerRoad(0, "n", "n");
  road.resize(support::StepIndex(road, through == "lookup" ? "help end" : "ring name") + 1);
  if (through == "hang up") road.resize(1);
  return road;
}

struct Outcome {
  std::string problem;
  std::optional<int> exit_code;
  std::string console_row;  // the row of the sysop's screen with the error text
};

Outcome Play(const PlayFolder& folder, const DiskCase& disk_case) {
  Outcome outcome;
  support::ConsolePty console;
  support::DoorCallOptions options;
  options.env = {console.EnvEntry()};
  std::unique_ptr<support::DoorCall> call = support::DoorCall::Start(folder.path(), options);
  support::Walker walker(*call, 40);
  Road road = RoadOf(disk_case.through);
  for (std::size_t step = 0; step < road.size(); ++step) {
    const bool walked = disk_case.through == "hang up" ? walker.Reach(road[step])
                                                       : walker.Walk(road, step, step + 1);
    if (!walked) {
      outcome.problem = walker.problem();
      return outcome;
    }
    console.Drain(0);
  }
  if (disk_case.through == "hang up") call->Vanish(support::Vanish::kPtyClosed);
  // The trap's pauses (5 s and 2 s) end at a key of the sysop's.
  const auto start = std::chrono::steady_clock::now();
  while (!(outcome.exit_code = call->WaitExit(0.1)) &&
         std::chrono::steady_clock::now() - start < std::chrono::seconds(30)) {
    console.Drain(0.1);
    console.Type("x");
  }
  console.Drain(0.1);
  if (std::optional<support::Position> at = console.screen().Find(disk_case.error_text)) {
    outcome.console_row = console.screen().RowText(at->row);
  }
  return outcome;
}

class DiskFault : public ::testing::Test {
 protected:
  void SetUp() override { full_disk_ = PrivateMounts(); }
  bool full_disk_ = false;
};

TEST_F(DiskFault, EveryFaultIsTrappedAndNoSharedFileIsDamaged) {
  std::vector<DiskCase> cases;
  for (const DiskCase& disk_case : Cases()) {
    if (full_disk_ || disk_case.fault == Fault::kReadOnly) cases.push_back(disk_case);
  }
  std::vector<std::unique_ptr<PlayFolder>> folders;
  std::vector<std::unique_ptr<SmallDisk>> disks;
  std::vector<std::map<std::string, std::string>> before(cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const DiskCase& disk_case = cases[i];
    folders.push_back(std::make_unique<PlayFolder>());
    const PlayFolder& folder = *folders.back();
    if (full_disk_) {
      disks.push_back(std::make_unique<SmallDisk>(folder));
      ASSERT_TRUE(disks.back()->mounted()) << strerror(errno);
    }
    folder.WriteConfig();
    folder.WriteDoorSys(DropFileOf(disk_case.long_drop_file));
    folder.CopyHelpFile();
    support::WriteRoster(folder.path(), RosterOf(disk_case.roster));
    support::WriteTopTen(folder.path(), door::TopTenList{});
    folder.WriteFile("VANTRY.ERR", ErrorLogOf(disk_case.error_log));
    // The lock file of the lists exists on any board that has had a match.
    folder.WriteFile("BRT1.LCK", "");
    for (const std::string& name : kWatched) before[i][name] = folder.ReadFile(name);
    if (disk_case.fault == Fault::kFullDisk) {
      disks.back()->Fill();
    } else if (full_disk_) {
      ASSERT_TRUE(disks.back()->MakeReadOnly()) << strerror(errno);
    } else {
      for (const std::string& name : kWatched) chmod(folder.PathOf(name).c_str(), 0444);
      chmod(folder.path().c_str(), 0555);
    }
  }

  std::vector<Outcome> outcomes(cases.size());
  support::SideBySide(cases.size(),
                      [&](std::size_t i) { outcomes[i] = Play(*folders[i], cases[i]); });

  const std::regex log_line(
      "Vantry: ERROR #  (\\d+)  in Line \\d+  ON \\d\\d-\\d\\d-\\d{4} AT \\d\\d:\\d\\d:\\d\\d\r\n");
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const DiskCase& disk_case = cases[i];
    const Outcome& outcome = outcomes[i];
    const PlayFolder& folder = *folders[i];
    SCOPED_TRACE(disk_case.name + ", folder " + folder.path().string());
    ASSERT_EQ(outcome.problem, "");
    EXPECT_EQ(outcome.exit_code, door::kExitError);
    EXPECT_NE(outcome.console_row.find(disk_case.error_text + "  Aborting......."),
              std::string::npos)
        << "the sysop's screen: [" << outcome.console_row << "]";
    for (const std::string& name : kWatched) {
      std::string now = folder.ReadFile(name);
      if (name == "VANTRY.ERR" && disk_case.logged) {
        ASSERT_EQ(now.substr(0, before[i][name].size()), before[i][name]);
        std::smatch match;
        std::string added = now.substr(before[i][name].size());
        EXPECT_TRUE(std::regex_match(added, match, log_line)) << "[" << added << "]";
        if (!match.empty()) {
          EXPECT_EQ(match[1], disk_case.fault == Fault::kReadOnly ? "70" : "57");
        }
        continue;
      }
      EXPECT_TRUE(now == before[i][name]) << name << " changed: " << before[i][name].size()
                                          << " bytes before, " << now.size() << " after";
    }
    EXPECT_EQ(support::LeftoverTempFiles(folder.path()), std::vector<std::string>{});
  }
  if (!full_disk_) {
    for (const auto& folder : folders) chmod(folder->path().c_str(), 0755);
    GTEST_SKIP() << "not root: the full-disk cases need a tmpfs of their own";
  }
}

}  // namespace
