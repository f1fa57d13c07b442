// The door's confinement, on the kernel's Landlock system calls.
#include "server/door_confinement.h"

#include <fcntl.h>
#include <linux/landlock.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
constexpr bool kSanitized = __has_feature(address_sanitizer);
#else
constexpr bool kSanitized = false;
#endif

namespace server {
namespace {

namespace fs = std::filesystem;

// The rights of the later ABIs, which the system's header may not name yet (they are the
// kernel's, fixed once released).
constexpr std::uint64_t kFsTruncate = 1ULL << 14;  // ABI 3
constexpr std::uint64_t kFsIoctlDev = 1ULL << 15;  // ABI 5
constexpr std::uint64_t kNetBindTcp = 1ULL << 0;   // ABI 4
constexpr std::uint64_t kNetConnectTcp = 1ULL << 1;
constexpr std::uint64_t kScopeAbstractUnixSocket = 1ULL << 0;  // ABI 6
constexpr std::uint64_t kScopeSignal = 1ULL << 1;

// struct landlock_ruleset_attr as the kernels since ABI 6 take it; an older kernel is given
// only the part it knows.
struct RulesetAttributes {
  std::uint64_t handled_access_fs = 0;
  std::uint64_t handled_access_net = 0;
  std::uint64_t scoped = 0;
};

constexpr std::uint64_t kRead = LANDLOCK_ACCESS_FS_READ_FILE | LANDLOCK_ACCESS_FS_READ_DIR;
constexpr std::uint64_t kReadRun = kRead | LANDLOCK_ACCESS_FS_EXECUTE;

std::uint64_t FsRights(int abi) {
  std::uint64_t rights = (LANDLOCK_ACCESS_FS_MAKE_SYM << 1) - 1;  // ABI 1: bits 0-12
  if (abi >= 2) rights |= LANDLOCK_ACCESS_FS_REFER;
  if (abi >= 3) rights |= kFsTruncate;
  if (abi >= 5) rights |= kFsIoctlDev;
  return rights;
}

// A terminal or /dev/null: read, write, and (ABI 5) its ioctls.
std::uint64_t DeviceRights(int abi) {
  std::uint64_t rights = LANDLOCK_ACCESS_FS_READ_FILE | LANDLOCK_ACCESS_FS_WRITE_FILE;
  if (abi >= 3) rights |= kFsTruncate;
  if (abi >= 5) rights |= kFsIoctlDev;
  return rights;
}

// A sanitizer build's doors write their reports where the sanitizers' log_path says (the
// tests gather them there); confined, a report would be lost. Only in such a build.
std::vector<fs::path> SanitizerReportFolders() {
  std::vector<fs::path> folders;
  if (!kSanitized) return folders;
  for (const char* variable : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"}) {
    const char* options = std::getenv(variable);
    if (options == nullptr) continue;
    const std::string_view text(options);
    for (std::size_t at = text.find("log_path="); at != std::string_view::npos;
         at = text.find("log_path=", at + 1)) {
      const std::size_t start = at + 9;
      const std::size_t end = text.find_first_of(": ,", start);
      const fs::path file(std::string(text.substr(start, end - start)));
      if (file.is_absolute()) folders.push_back(file.parent_path());
    }
  }
  return folders;
}

class Ruleset {
 public:
  explicit Ruleset(int abi) : abi_(abi) {
    RulesetAttributes attributes;
    attributes.handled_access_fs = FsRights(abi);
    std::size_t size = sizeof attributes.handled_access_fs;
    if (abi >= 4) {
      attributes.handled_access_net = kNetBindTcp | kNetConnectTcp;
      size += sizeof attributes.handled_access_net;
    }
    if (abi >= 6) {
      attributes.scoped = kScopeAbstractUnixSocket | kScopeSignal;
      size += sizeof attributes.scoped;
    }
    fd_ = static_cast<int>(syscall(SYS_landlock_create_ruleset, &attributes, size, 0));
    if (fd_ < 0) throw std::runtime_error(std::string("landlock: ") + std::strerror(errno));
  }
  ~Ruleset() {
    if (fd_ >= 0) close(fd_);
  }
  Ruleset(const Ruleset&) = delete;
  Ruleset& operator=(const Ruleset&) = delete;

  // `rights` beneath `path` (a file: only the rights a file has). A missing path that is not
  // `required` (a /lib32 this system lacks) is passed by.
  void Allow(const fs::path& path, std::uint64_t rights, bool required) {
    const int target = open(path.c_str(), O_PATH | O_CLOEXEC);
    if (target < 0) {
      if (!required && errno == ENOENT) return;
      throw std::runtime_error("landlock: " + path.string() + ": " + std::strerror(errno));
    }
    std::error_code error;
    if (!fs::is_directory(path, error)) {
      rights &= LANDLOCK_ACCESS_FS_EXECUTE | LANDLOCK_ACCESS_FS_READ_FILE |
                LANDLOCK_ACCESS_FS_WRITE_FILE | kFsTruncate | kFsIoctlDev;
    }
    landlock_path_beneath_attr rule{};
    rule.allowed_access = rights & FsRights(abi_);
    rule.parent_fd = target;
    const long added = syscall(SYS_landlock_add_rule, fd_, LANDLOCK_RULE_PATH_BENEATH, &rule, 0);
    const int failure = errno;
    close(target);
    if (added != 0) {
      throw std::runtime_error("landlock: " + path.string() + ": " + std::strerror(failure));
    }
  }

  int Release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }

 private:
  int abi_;
  int fd_ = -1;
};

}  // namespace

int LandlockAbi() {
  const long abi =
      syscall(SYS_landlock_create_ruleset, nullptr, 0, LANDLOCK_CREATE_RULESET_VERSION);
  return abi > 0 ? static_cast<int>(abi) : 0;
}

int DoorRuleset(const DoorReach& reach) {
  const int abi = LandlockAbi();
  if (abi == 0) return -1;
  Ruleset ruleset(abi);
  const std::uint64_t all = FsRights(abi);
  ruleset.Allow(reach.game_folder, all, true);
  ruleset.Allow(reach.node_folder, all, true);
  ruleset.Allow(reach.program, kReadRun, true);
  ruleset.Allow(reach.bundled_door, kReadRun, false);
  ruleset.Allow(reach.bundled_data, kRead, false);
  for (const char* system : {"/usr", "/bin", "/sbin", "/lib", "/lib64", "/lib32", "/libx32"}) {
    ruleset.Allow(system, kReadRun, false);
  }
  // The door finds its files whatever the case of their names (as on DOS) by listing the
  // folders along their paths from the root: it may list any folder, and open no file but
  // the ones allowed here.
  ruleset.Allow("/", LANDLOCK_ACCESS_FS_READ_DIR, true);
  ruleset.Allow("/etc", kRead, false);
  ruleset.Allow("/proc", kRead, false);
  for (const fs::path& folder : SanitizerReportFolders()) ruleset.Allow(folder, all, false);
  for (const char* device : {"/dev/null", "/dev/zero", "/dev/urandom", "/dev/tty", "/dev/pts"}) {
    ruleset.Allow(device, DeviceRights(abi) | LANDLOCK_ACCESS_FS_READ_DIR, false);
  }
  return ruleset.Release();
}

bool ConfineThisProcess(int ruleset) {
  prctl(PR_CAP_AMBIENT, PR_CAP_AMBIENT_CLEAR_ALL, 0, 0, 0);
  if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) return false;
  return ruleset < 0 || syscall(SYS_landlock_restrict_self, ruleset, 0) == 0;
}

}  // namespace server
