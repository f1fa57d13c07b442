// The node folder, the drop file and the door's process.
#include "server/door_process.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "platform/file_lock.h"
#include "platform/real/pty_master.h"
#include "server/door_confinement.h"
#include "server/node_lock.h"

extern char** environ;

namespace server {
namespace {

namespace fs = std::filesystem;

constexpr int kAnsiEmulation = 1;
constexpr int kSecurityLevel = 10;
constexpr char kBbsSoftware[] = "Brawlton Server";

std::vector<std::string> DoorEnvironment() {
  std::vector<std::string> env;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    if (std::strncmp(*entry, "BRAWLTON_", 9) != 0) env.emplace_back(*entry);
  }
  return env;
}

// What the child needs, made ready before it starts.
struct DoorLaunch {
  const char* program;
  const char* config_file;
  const char* game_folder;
  char** env;
  int socket;
  const char* pty_slave;  // nullptr: the door has the socket
  int node_lock;
  int ruleset;
};

// In the child, which shares the server's memory until it execs: only system calls on what
// `launch` points to, then exec or _exit.
[[noreturn]] void RunDoor(const DoorLaunch& launch) {
  const int socket = launch.socket;
  const char* pty_slave = launch.pty_slave;
  const int node_lock = launch.node_lock;
  const int ruleset = launch.ruleset;
  // Out of the way of the numbers the line takes below.
  const int lock = fcntl(node_lock, F_DUPFD, 64);
  const int confinement = ruleset >= 0 ? fcntl(ruleset, F_DUPFD, 64) : -1;
  if (lock < 0 || (ruleset >= 0 && confinement < 0)) _exit(127);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  signal(SIGPIPE, SIG_DFL);
  setsid();
  if (pty_slave != nullptr) {
    const int slave = open(pty_slave, O_RDWR);
    if (slave < 0 || ioctl(slave, TIOCSCTTY, 0) != 0) _exit(127);
    dup2(slave, 0);
    dup2(slave, 1);
  } else if (socket != kDoorSocketDescriptor) {
    if (dup2(socket, kDoorSocketDescriptor) < 0) _exit(127);
  } else {
    fcntl(socket, F_SETFD, 0);
  }
  // Opened after the socket has its number, so it cannot take that number itself.
  const int null_fd = open("/dev/null", O_RDWR);
  if (pty_slave == nullptr) {
    dup2(null_fd, 0);
    dup2(null_fd, 1);
  }
  dup2(null_fd, 2);
  // The node's lock comes right after the line's descriptors, and is the door's last.
  const int lock_number = pty_slave != nullptr ? 3 : kDoorSocketDescriptor + 1;
  if (dup2(lock, lock_number) < 0) _exit(127);
  // What the server was given to bind low ports stays with it, nothing the door runs can gain
  // a right the server lacks, and the door reaches only what door_confinement.h names.
  if (!ConfineThisProcess(confinement)) _exit(126);
  close_range(static_cast<unsigned>(lock_number) + 1, ~0U, 0);
  if (chdir(launch.game_folder) != 0) _exit(127);
  char* argv[] = {const_cast<char*>(launch.program), const_cast<char*>(launch.config_file),
                  nullptr};
  execve(launch.program, argv, launch.env);
  _exit(127);
}

// The door's process, started with vfork(): the server's thread waits until the door has
// exec'd, and nothing of the server's memory is copied or marked copy-on-write. With fork(),
// every door started while the password threads hash would copy the page tables of their
// 64 MiB each and make every one of those pages fault on its next write.
pid_t SpawnDoor(const DoorLaunch& launch) {
  const pid_t pid = vfork();
  if (pid == 0) RunDoor(launch);
  return pid;
}

}  // namespace

std::string Door32SysText(const ServerConfig& config, int node, const CallPlayer& player,
                          int descriptor) {
  const long long record = player.user_record == 1 ? 0 : player.user_record;
  const std::vector<std::string> lines = {
      "2",  // telnet: the socket on line 2, or standard I/O when that is no socket
      std::to_string(descriptor),
      "115200",
      kBbsSoftware,
      std::to_string(record),
      player.name,
      player.name,
      std::to_string(kSecurityLevel),
      std::to_string(config.time_limit),
      std::to_string(kAnsiEmulation),
      std::to_string(node),
  };
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

fs::path BundledData(const ServerConfig& config) {
  if (!config.bundled_data.empty()) return config.bundled_data;
  return BRAWLTON_INSTALLED_DATA;
}

fs::path DoorProgram(const ServerConfig& config) {
  if (!config.door_program.empty()) return fs::absolute(config.door_program);
  std::error_code error;
  const fs::path self = fs::read_symlink("/proc/self/exe", error);
  return self.parent_path() / "brawlton";
}

DoorProcess StartDoorProcess(const ServerConfig& config, const fs::path& door, int node,
                             int node_lock, const CallPlayer& player, int socket, int rows) {
  DoorProcess process;
  process.node_folder = NodeFolder(config, node);
  const fs::path drop_file = process.node_folder / "DOOR32.SYS";
  const fs::path config_file = process.node_folder / "brawlton.cfg";
  const int descriptor = socket >= 0 ? kDoorSocketDescriptor : 0;
  // Replaced whole: a door that reads one meanwhile sees the old or the new file, never half.
  platform::ReplaceFile(drop_file, Door32SysText(config, node, player, descriptor));
  platform::ReplaceFile(config_file, drop_file.string() + "\r\n" + config.bbs_name + "\r\n" +
                                         config.sysop_first + "\r\n" + config.sysop_last + "\r\n");

  std::string slave_name;
  if (socket < 0) {
    platform::real::PtyMaster pty = platform::real::OpenPtyMaster();
    process.pty_master = pty.master;
    slave_name = pty.slave_name;
    winsize size{};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = 80;
    ioctl(process.pty_master, TIOCSWINSZ, &size);
    // Raw from the start: nothing the caller types before the door sets its own mode is
    // echoed or changed by the terminal.
    process.pty_slave = open(slave_name.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    termios mode{};
    if (process.pty_slave >= 0 && tcgetattr(process.pty_slave, &mode) == 0) {
      cfmakeraw(&mode);
      tcsetattr(process.pty_slave, TCSANOW, &mode);
    }
  }

  std::vector<std::string> env = DoorEnvironment();
  std::vector<char*> env_pointers;
  for (std::string& entry : env) env_pointers.push_back(entry.data());
  env_pointers.push_back(nullptr);
  const std::string program = door.string();
  const std::string config_text = config_file.string();
  const std::string game_folder = fs::absolute(config.game_folder).string();

  int ruleset = -1;
  try {
    ruleset = DoorRuleset({fs::absolute(config.game_folder), process.node_folder, door,
                           DoorProgram(ServerConfig{}), fs::absolute(BundledData(config))});
  } catch (...) {
    if (process.pty_master >= 0) close(process.pty_master);
    if (process.pty_slave >= 0) close(process.pty_slave);
    throw;
  }
  process.pid =
      SpawnDoor({program.c_str(), config_text.c_str(), game_folder.c_str(), env_pointers.data(),
                 socket, socket < 0 ? slave_name.c_str() : nullptr, node_lock, ruleset});
  if (ruleset >= 0) close(ruleset);
  if (process.pid < 0) {
    if (process.pty_master >= 0) close(process.pty_master);
    if (process.pty_slave >= 0) close(process.pty_slave);
    throw std::runtime_error("cannot start the door: " + std::string(std::strerror(errno)));
  }
  process.node_lock = node_lock;
  return process;
}

}  // namespace server
