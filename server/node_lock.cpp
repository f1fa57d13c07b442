// Node folders and their locks.
#include "server/node_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace server {
namespace {

namespace fs = std::filesystem;

// Beside the node's folder, not in it: the door, which may change what is in its folder,
// cannot put another file in the lock's place.
fs::path LockFile(const ServerConfig& config, int node) {
  return NodesRoot(config) / (std::to_string(node) + ".lock");
}

}  // namespace

fs::path NodesRoot(const ServerConfig& config) {
  if (!config.node_folder.empty()) return fs::absolute(config.node_folder);
  fs::path data = fs::absolute(config.data_folder).lexically_normal();
  // A trailing slash leaves an empty last part: "/srv/data/" must first become "/srv/data", so
  // that the next parent is "/srv" and the result "/srv/nodes". Without this step the nodes would
  // land inside the data folder.
  if (!data.has_filename()) data = data.parent_path();
  return data.parent_path() / "nodes";
}

fs::path NodeFolder(const ServerConfig& config, int node) {
  return NodesRoot(config) / std::to_string(node);
}

int HoldNode(const ServerConfig& config, int node) {
  const fs::path folder = NodeFolder(config, node);
  std::error_code error;
  fs::create_directories(folder, error);
  // Set on every hold, so a folder left from an earlier call with other rights gets 0700 again.
  if (!error) fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace, error);
  if (error) throw std::runtime_error("node folder " + folder.string() + ": " + error.message());
  const fs::path lock = LockFile(config, node);
  // O_NOFOLLOW makes a symbolic link in the lock's place an error. O_CLOEXEC keeps the descriptor,
  // and with it the lock, from passing unasked to a program started later.
  const int fd = open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) throw std::runtime_error(lock.string() + ": " + std::strerror(errno));
  // The descriptor is the hold: the caller must keep it open, as the lock goes when the last copy
  // of it is closed.
  if (flock(fd, LOCK_EX | LOCK_NB) == 0) return fd;
  // Saved first, because close() may change errno.
  const int failure = errno;
  close(fd);
  if (failure == EWOULDBLOCK) return -1;
  throw std::runtime_error(lock.string() + ": " + std::strerror(failure));
}

// Opens without O_CREAT, so asking about an unused node makes no file. The lock tried is a shared
// one, so two processes asking at once do not take each other for a holder; if it is granted,
// close() gives it back. Failures other than EWOULDBLOCK count as not held.
bool NodeHeld(const ServerConfig& config, int node) {
  const fs::path lock = LockFile(config, node);
  const int fd = open(lock.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return false;
  const bool held = flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  close(fd);
  return held;
}

}  // namespace server
