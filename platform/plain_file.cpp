// OpenPlainFile on POSIX calls: the path is looked at before it is opened, since opening some
// devices already does something (a serial port raises DTR, a FIFO waits for a writer); it is
// opened without blocking and looked at again through the descriptor, in case the name was
// swapped in between; only then is a plain file emptied or handed to stdio.
#include "platform/plain_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>

namespace platform {
namespace {

int RefusalOf(const struct stat& info) { return S_ISDIR(info.st_mode) ? EISDIR : ENODEV; }

int RefuseDescriptor(int descriptor, int error) {
  ::close(descriptor);
  errno = error;
  return -1;
}

std::FILE* Refuse(int descriptor, int error) {
  RefuseDescriptor(descriptor, error);
  return nullptr;
}

}  // namespace

int OpenPlainDescriptor(const std::string& path, int flags) {
  struct stat info {};
  if (::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
    errno = RefusalOf(info);
    return -1;
  }
  int descriptor = ::open(path.c_str(), flags | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666);
  if (descriptor < 0) return -1;
  if (::fstat(descriptor, &info) != 0) return RefuseDescriptor(descriptor, errno);
  if (!S_ISREG(info.st_mode)) return RefuseDescriptor(descriptor, RefusalOf(info));
  // A plain file never blocks anyway; the flag goes, so the descriptor is an ordinary one.
  if (::fcntl(descriptor, F_SETFL, ::fcntl(descriptor, F_GETFL) & ~O_NONBLOCK) != 0) {
    return RefuseDescriptor(descriptor, errno);
  }
  return descriptor;
}

std::FILE* OpenPlainFile(const std::string& path, const char* mode) {
  const std::string_view how(mode);
  int flags = 0;
  if (how == "rb") {
    flags = O_RDONLY;
  } else if (how == "r+b") {
    flags = O_RDWR;
  } else if (how == "wb") {
    flags = O_WRONLY | O_CREAT;
  } else if (how == "ab") {
    flags = O_WRONLY | O_CREAT | O_APPEND;
  } else {
    errno = EINVAL;
    return nullptr;
  }
  int descriptor = OpenPlainDescriptor(path, flags);
  if (descriptor < 0) return nullptr;
  if (how == "wb" && ::ftruncate(descriptor, 0) != 0) return Refuse(descriptor, errno);
  std::FILE* file = ::fdopen(descriptor, mode);
  if (file == nullptr) return Refuse(descriptor, errno);
  return file;
}

ForeignFile ReadForeignFile(const std::string& path, std::size_t max_bytes) {
  ForeignFile file;
  int descriptor = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (descriptor < 0) {
    file.error = errno;
    return file;
  }
  struct stat info {};
  if (::fstat(descriptor, &info) != 0) {
    file.error = errno;
  } else if (!S_ISREG(info.st_mode)) {
    file.error = RefusalOf(info);
  } else if (static_cast<std::uint64_t>(info.st_size) > max_bytes) {
    file.error = EFBIG;
    file.size = static_cast<std::uint64_t>(info.st_size);
  }
  while (file.error == 0) {
    char buffer[65536];
    ssize_t got = ::read(descriptor, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) file.error = errno;
    if (got <= 0) break;
    file.bytes.append(buffer, static_cast<std::size_t>(got));
    file.size = file.bytes.size();
    // A file that grows while it is read is refused as it stands.
    if (file.bytes.size() > max_bytes) file.error = EFBIG;
  }
  ::close(descriptor);
  if (file.error != 0) file.bytes.clear();
  return file;
}

}  // namespace platform
