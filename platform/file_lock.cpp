// The lock and the atomic replacement of file_lock.h, on POSIX calls: fcntl open-file-description
// locks, and write-fsync-rename-fsync for the replacement.
#include "platform/file_lock.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <system_error>
#include <utility>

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

}  // namespace

FileLock::FileLock(const std::string& lock_path) {
  descriptor_ = ::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (descriptor_ < 0) ThrowErrno("open " + lock_path);
  struct flock request {};
  request.l_type = F_WRLCK;
  request.l_whence = SEEK_SET;
  request.l_start = 0;
  request.l_len = 0;  // the whole file, however long it grows
  // The kit turns SIGHUP and SIGTERM into events; a signal while we wait is no reason to give
  // up the lock we are queued for.
  while (::fcntl(descriptor_, F_OFD_SETLKW, &request) != 0) {
    if (errno == EINTR) continue;
    CloseKeepingErrno(descriptor_);
    descriptor_ = -1;
    ThrowErrno("lock " + lock_path);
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

void ReplaceFile(const std::string& path, std::string_view bytes) {
  static std::atomic<unsigned> serial{0};
  std::string temp;
  int descriptor = -1;
  // A fresh name in the same folder, so that the rename stays on one file system.
  for (int attempt = 0; descriptor < 0; ++attempt) {
    temp = path + "." + std::to_string(::getpid()) + "." + std::to_string(serial++) + ".tmp";
    descriptor = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (descriptor < 0 && (errno != EEXIST || attempt > 100)) ThrowErrno("create " + temp);
  }
  try {
    struct stat old_file {};
    if (::stat(path.c_str(), &old_file) == 0 && S_ISREG(old_file.st_mode)) {
      if (::fchmod(descriptor, old_file.st_mode & 07777) != 0) ThrowErrno("chmod " + temp);
    }
    WriteAll(descriptor, bytes, temp);
    if (::fsync(descriptor) != 0) ThrowErrno("fsync " + temp);
    int closed = ::close(descriptor);
    descriptor = -1;
    if (closed != 0) ThrowErrno("close " + temp);
    if (::rename(temp.c_str(), path.c_str()) != 0) ThrowErrno("rename " + temp);
  } catch (...) {
    if (descriptor >= 0) ::close(descriptor);
    ::unlink(temp.c_str());
    throw;
  }
  SyncFolder(FolderOf(path));
}

}  // namespace platform
