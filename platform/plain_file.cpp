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

std::FILE* Refuse(int descriptor, int error) {
  if (descriptor >= 0) ::close(descriptor);
  errno = error;
  return nullptr;
}

}  // namespace

std::FILE* OpenPlainFile(const std::string& path, const char* mode) {
  const std::string_view how(mode);
  int flags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
  if (how == "rb") {
    flags |= O_RDONLY;
  } else if (how == "r+b") {
    flags |= O_RDWR;
  } else if (how == "wb") {
    flags |= O_WRONLY | O_CREAT;
  } else if (how == "ab") {
    flags |= O_WRONLY | O_CREAT | O_APPEND;
  } else {
    errno = EINVAL;
    return nullptr;
  }
  struct stat info {};
  if (::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
    return Refuse(-1, RefusalOf(info));
  }
  int descriptor = ::open(path.c_str(), flags, 0666);
  if (descriptor < 0) return nullptr;
  if (::fstat(descriptor, &info) != 0) return Refuse(descriptor, errno);
  if (!S_ISREG(info.st_mode)) return Refuse(descriptor, RefusalOf(info));
  // A plain file never blocks anyway; the flag goes, so the descriptor is an ordinary one.
  if (::fcntl(descriptor, F_SETFL, ::fcntl(descriptor, F_GETFL) & ~O_NONBLOCK) != 0 ||
      (how == "wb" && ::ftruncate(descriptor, 0) != 0)) {
    return Refuse(descriptor, errno);
  }
  std::FILE* file = ::fdopen(descriptor, mode);
  if (file == nullptr) return Refuse(descriptor, errno);
  return file;
}

}  // namespace platform
