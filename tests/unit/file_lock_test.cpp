// The file lock and ReplaceFile between real processes: increments under the lock are never
// lost, and a reader never sees a half-replaced file.
#include "platform/file_lock.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <system_error>

namespace {

namespace fs = std::filesystem;

class FileLockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/file_lock_test.XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }

  fs::path dir_;
};

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Reads the counter, adds one and writes it back in place, through descriptors of its own.
void Increment(const std::string& path) {
  std::string text = Slurp(path);
  long value = text.empty() ? 0 : std::stol(text);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << value + 1;
}

// Runs `body` in a child process; returns the child's pid.
template <typename Body>
pid_t Spawn(Body body) {
  pid_t pid = ::fork();
  if (pid == 0) {
    int status = 0;
    try {
      body();
    } catch (...) {
      status = 1;
    }
    ::_exit(status);
  }
  return pid;
}

void ExpectChildSucceeded(pid_t pid) {
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// The roster's case: the locked file is also the data file, read and written through other
// descriptors that are opened and closed while the lock is held. A process-wide POSIX lock
// would be dropped by those closes; the open-file-description lock must not be.
TEST_F(FileLockTest, TwoProcessesLoseNoIncrementWhenTheDataFileIsItsOwnLock) {
  std::string counter = Path("counter");
  auto work = [&] {
    for (int i = 0; i < 200; ++i) {
      platform::FileLock lock(counter);
      Increment(counter);
    }
  };
  pid_t child = Spawn(work);
  ASSERT_GT(child, 0);
  work();
  ExpectChildSucceeded(child);
  EXPECT_EQ(Slurp(counter), "400");
}

// The top-ten case: a separate, stable lock file guards a file that is replaced each time.
TEST_F(FileLockTest, TwoProcessesLoseNoIncrementUnderASeparateLockFile) {
  std::string counter = Path("counter");
  std::string lock_file = Path("COUNTER.LCK");
  auto work = [&] {
    for (int i = 0; i < 200; ++i) {
      platform::FileLock lock(lock_file);
      std::string text = Slurp(counter);
      long value = text.empty() ? 0 : std::stol(text);
      platform::ReplaceFile(counter, std::to_string(value + 1));
    }
  };
  pid_t child = Spawn(work);
  ASSERT_GT(child, 0);
  work();
  ExpectChildSucceeded(child);
  EXPECT_EQ(Slurp(counter), "400");
  EXPECT_TRUE(fs::exists(lock_file));
}

TEST_F(FileLockTest, AReaderSeesTheOldOrTheNewFileNeverAMixture) {
  std::string target = Path("BRT1.BUL");
  const std::string old_text(3000, 'a');
  const std::string new_text(70000, 'b');
  platform::ReplaceFile(target, old_text);
  pid_t writer = Spawn([&] {
    for (int i = 0; i < 200; ++i) platform::ReplaceFile(target, i % 2 == 0 ? new_text : old_text);
  });
  ASSERT_GT(writer, 0);
  int reads = 0;
  int status = 0;
  while (::waitpid(writer, &status, WNOHANG) == 0) {
    std::string seen = Slurp(target);
    ASSERT_TRUE(seen == old_text || seen == new_text) << "size " << seen.size();
    ++reads;
  }
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_GT(reads, 0);
  EXPECT_EQ(Slurp(target), old_text);  // the 200th write was the old text again
  // No temporary file is left behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

TEST_F(FileLockTest, ReplaceFileKeepsPermissionsAndFailsCleanly) {
  std::string target = Path("BRT1.BLT");
  platform::ReplaceFile(target, "first");
  ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
  platform::ReplaceFile(target, "second\r\n");
  EXPECT_EQ(Slurp(target), "second\r\n");
  struct stat info {};
  ASSERT_EQ(::stat(target.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);

  EXPECT_THROW(platform::ReplaceFile(Path("no_such_folder/BRT1.BLT"), "x"), std::system_error);
  EXPECT_THROW(platform::FileLock(Path("no_such_folder/BRT1.LCK")), std::system_error);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

TEST_F(FileLockTest, StagedFileNamesAndTheirWriters) {
  const struct {
    const char* name;
    std::optional<long> writer;
  } cases[] = {
      {"DOOR.SYS.4242.0.tmp", 4242},
      {"Users.Dat.1.17.tmp", 1},
      {"a.b.c.99.3.tmp", 99},
      {"DOOR.SYS.tmp", std::nullopt},
      {"DOOR.SYS.42.tmp", std::nullopt},
      {".42.0.tmp", std::nullopt},
      {"DOOR.SYS.x42.0.tmp", std::nullopt},
      {"DOOR.SYS.42.0.tmpx", std::nullopt},
      {"DOOR.SYS.1234567890.0.tmp", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::StagedFileWriter(c.name), c.writer) << c.name;
}

// A drop file has no lock: a writer removes the leftovers of dead writers only, never a live
// process's file in progress or another file's.
TEST_F(FileLockTest, OnlyTheStagedFilesOfGoneWritersAreRemoved) {
  const pid_t gone = Spawn([] {});
  ExpectChildSucceeded(gone);
  const std::string dead = Path("DOOR.SYS." + std::to_string(gone) + ".0.tmp");
  const std::string live = Path("DOOR.SYS." + std::to_string(::getpid()) + ".7.tmp");
  const std::string other = Path("BRT1.BUL." + std::to_string(gone) + ".0.tmp");
  const std::string notes = Path("DOOR.SYS.notes.tmp");
  for (const std::string& path : {dead, live, other, notes}) std::ofstream(path) << "x";
  platform::RemoveStagedFilesOfGoneWriters(Path("DOOR.SYS"));
  EXPECT_FALSE(fs::exists(dead));
  EXPECT_TRUE(fs::exists(live));
  EXPECT_TRUE(fs::exists(other));
  EXPECT_TRUE(fs::exists(notes));
}

}  // namespace
