// The lock and the atomic replacement of file_lock.h, on POSIX calls: fcntl open-file-description
// locks tried without blocking (F_OFD_SETLK) until they are had or the bound is reached, and
// write-fsync-rename-fsync for the replacement, staged and committed apart.
#include "platform/file_lock.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <set>
#include <system_error>
#include <utility>

#include "platform/plain_file.h"

namespace platform {
namespace {

[[noreturn]] void ThrowErrno(const std::string& what) {
  throw std::system_error(errno, std::generic_category(), what);
}

void CloseKeepingErrno(int descriptor) {
  int saved = errno;
  ::close(descriptor);
  errno = saved;
}

void WriteAll(int descriptor, std::string_view bytes, const std::string& path) {
  while (!bytes.empty()) {
    ssize_t written = ::write(descriptor, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      ThrowErrno("write " + path);
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

std::string FolderOf(const std::string& path) {
  std::string folder = std::filesystem::path(path).parent_path().string();
  return folder.empty() ? "." : folder;
}

// Makes the rename itself durable. Some file systems cannot sync a folder; that only weakens
// durability after a crash, never what other readers see, so those refusals are let pass.
void SyncFolder(const std::string& folder) {
  int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (descriptor < 0) return;
  if (::fsync(descriptor) != 0 && errno != EINVAL && errno != EROFS && errno != EBADF) {
    CloseKeepingErrno(descriptor);
    ThrowErrno("fsync " + folder);
  }
  ::close(descriptor);
}

// Without the program's own waiting: the monotonic clock and sleeps.
class PlainWait : public LockWait {
 public:
  double Now() override {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
  }
  void Pause(double seconds) override {
    ::poll(nullptr, 0, static_cast<int>(std::ceil(seconds * 1000)));
  }
};

LockWait* lock_wait = nullptr;

}  // namespace

void SetLockWait(LockWait* wait) { lock_wait = wait; }

FileLock::FileLock(const std::string& lock_path) {
  // A FIFO or a device at the lock's path is refused (ENODEV) without blocking in open().
  descriptor_ = OpenPlainDescriptor(lock_path, O_RDWR | O_CREAT);
  if (descriptor_ < 0) ThrowErrno("open " + lock_path);
  struct flock request {};
  request.l_type = F_WRLCK;
  request.l_whence = SEEK_SET;
  request.l_start = 0;
  request.l_len = 0;  // the whole file, however long it grows
  PlainWait plain;
  LockWait& wait = lock_wait != nullptr ? *lock_wait : plain;
  try {
    const double start = wait.Now();
    // Short naps first (another node's update takes milliseconds), longer ones later.
    double nap = 0.002;
    while (::fcntl(descriptor_, F_OFD_SETLK, &request) != 0) {
      if (errno == EINTR) continue;
      if (errno != EAGAIN && errno != EACCES) ThrowErrno("lock " + lock_path);
      const double left = start + kLockWaitSeconds - wait.Now();
      if (left <= 0) throw LockTimedOut(lock_path);
      wait.Pause(std::min(nap, left));
      nap = std::min(nap * 2, 0.1);
    }
  } catch (...) {
    CloseKeepingErrno(descriptor_);
    descriptor_ = -1;
    throw;
  }
}

FileLock::~FileLock() {
  // Closing the only descriptor of the open file description releases its lock.
  if (descriptor_ >= 0) ::close(descriptor_);
}

FileLock::FileLock(FileLock&& other) noexcept : descriptor_(std::exchange(other.descriptor_, -1)) {}

FileLock& FileLock::operator=(FileLock&& other) noexcept {
  if (this != &other) {
    if (descriptor_ >= 0) ::close(descriptor_);
    descriptor_ = std::exchange(other.descriptor_, -1);
  }
  return *this;
}

StagedFile::StagedFile(const std::string& path, std::string_view bytes, bool flush)
    : path_(path), flush_(flush) {
  static std::atomic<unsigned> serial{0};
  int descriptor = -1;
  // A fresh name in the same folder, so that the rename stays on one file system.
  for (int attempt = 0; descriptor < 0; ++attempt) {
    temp_ = path + "." + std::to_string(::getpid()) + "." + std::to_string(serial++) + ".tmp";
    descriptor = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (descriptor < 0 && (errno != EEXIST || attempt > 100)) ThrowErrno("create " + temp_);
  }
  try {
    struct stat old_file {};
    if (::stat(path.c_str(), &old_file) == 0 && S_ISREG(old_file.st_mode)) {
      if (::fchmod(descriptor, old_file.st_mode & 07777) != 0) ThrowErrno("chmod " + temp_);
    }
    WriteAll(descriptor, bytes, temp_);
    if (flush_ && ::fsync(descriptor) != 0) ThrowErrno("fsync " + temp_);
    int closed = ::close(descriptor);
    descriptor = -1;
    if (closed != 0) ThrowErrno("close " + temp_);
  } catch (...) {
    if (descriptor >= 0) ::close(descriptor);
    ::unlink(temp_.c_str());
    throw;
  }
}

StagedFile::~StagedFile() {
  if (!temp_.empty()) ::unlink(temp_.c_str());
}

void StagedFile::Commit() {
  if (::rename(temp_.c_str(), path_.c_str()) != 0) ThrowErrno("rename " + temp_);
  temp_.clear();
  if (flush_) SyncFolder(FolderOf(path_));
}

void ReplaceFile(const std::string& path, std::string_view bytes) {
  StagedFile(path, bytes).Commit();
}

void CreatePrivateFile(const std::string& path, std::string_view bytes) {
  int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (descriptor < 0) ThrowErrno(path);
  try {
    WriteAll(descriptor, bytes, path);
    if (::fsync(descriptor) != 0) ThrowErrno("fsync " + path);
  } catch (...) {
    ::close(descriptor);
    ::unlink(path.c_str());
    throw;
  }
  if (::close(descriptor) != 0) ThrowErrno("close " + path);
  SyncFolder(FolderOf(path));
}

void ReplaceFileUnflushed(const std::string& path, std::string_view bytes) {
  StagedFile(path, bytes, false).Commit();
}

void FlushFiles(const std::vector<std::string>& paths) {
  std::set<std::string> folders;
  for (const std::string& path : paths) {
    int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) ThrowErrno("open " + path);
    if (::fsync(descriptor) != 0) {
      CloseKeepingErrno(descriptor);
      ThrowErrno("fsync " + path);
    }
    ::close(descriptor);
    folders.insert(FolderOf(path));
  }
  for (const std::string& folder : folders) SyncFolder(folder);
}

namespace {

// "<pid>.<n>.tmp", the end of a staged file's name: the pid; nullopt for anything else.
std::optional<long> WriterOfTail(std::string_view tail) {
  auto digits = [](std::string_view text) {
    return !text.empty() && text.size() <= 9 &&
           text.find_first_not_of("0123456789") == std::string_view::npos;
  };
  if (!tail.ends_with(".tmp")) return std::nullopt;
  tail.remove_suffix(4);
  const std::size_t dot = tail.find('.');
  if (dot == std::string_view::npos || !digits(tail.substr(0, dot)) ||
      !digits(tail.substr(dot + 1))) {
    return std::nullopt;
  }
  return std::stol(std::string(tail.substr(0, dot)));
}

// Where a staged file's name ends its file's own name: the third dot from the end, when a
// writer's tail follows it and a name comes before it.
std::optional<std::size_t> StagedTailDot(std::string_view file_name) {
  std::size_t dot = file_name.size();
  for (int dots = 0; dots < 3; ++dots) {
    if (dot == 0 || (dot = file_name.rfind('.', dot - 1)) == std::string_view::npos) {
      return std::nullopt;
    }
  }
  if (dot == 0 || !WriterOfTail(file_name.substr(dot + 1))) return std::nullopt;
  return dot;
}

}  // namespace

std::optional<long> StagedFileWriter(std::string_view file_name) {
  const std::optional<std::size_t> dot = StagedTailDot(file_name);
  if (!dot) return std::nullopt;
  return WriterOfTail(file_name.substr(*dot + 1));
}

std::optional<std::string> StagedFileTarget(std::string_view file_name) {
  const std::optional<std::size_t> dot = StagedTailDot(file_name);
  if (!dot) return std::nullopt;
  return std::string(file_name.substr(0, *dot));
}

bool WriterGone(long pid) {
  return pid <= 0 || (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH);
}

std::vector<std::string> StagedFilesOf(const std::string& path) {
  const std::filesystem::path target(path);
  const std::string prefix = target.filename().string() + ".";
  std::vector<std::string> staged;
  std::error_code error;
  std::filesystem::path folder = target.parent_path();
  if (folder.empty()) folder = ".";
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with(prefix) && WriterOfTail(std::string_view(name).substr(prefix.size()))) {
      staged.push_back((target.parent_path() / name).string());
    }
  }
  return staged;
}

void RemoveStagedLeftovers(const std::string& path) {
  for (const std::string& staged : StagedFilesOf(path)) {
    std::error_code ignored;  // one that cannot go now is tried again by the next holder
    std::filesystem::remove(staged, ignored);
  }
}

void RemoveStagedFilesOfGoneWriters(const std::string& path) {
  for (const std::string& staged : StagedFilesOf(path)) {
    const std::optional<long> writer =
        StagedFileWriter(std::filesystem::path(staged).filename().string());
    std::error_code ignored;  // one that cannot go now is tried again by the next writer
    if (writer && WriterGone(*writer)) std::filesystem::remove(staged, ignored);
  }
}

}  // namespace platform
