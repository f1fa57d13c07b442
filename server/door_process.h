// Starting the door for one call, exactly as a BBS does: the node's folder gets the drop file
// DOOR32.SYS (the player's name, the time limit, the node, ANSI) and the door's four-line
// configuration file beside it, and `brawlton` runs in the game folder (the shared roster and
// top-ten files) with that configuration file as its command line.
//
// The line is always a remote one. A telnet caller's socket is inherited as the descriptor on
// DOOR32.SYS line 2 (comm type 2, telnet); every other caller is carried through a
// pseudo-terminal that is the door's standard input and output and controlling terminal (the
// DOOR32.SYS names comm type 2 with a descriptor that is no socket, which the door takes as
// standard I/O). The door runs in a session of its own, without the server's other
// descriptors (but with its node's lock, see node_lock.h) and without the BRAWLTON_ settings
// of the server's environment.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>

#include "server/config.h"

namespace server {

struct CallPlayer {
  std::string name;
  long long user_record = 0;  // 0: none (a linked board's caller); never 1, the sysop's
};

// DOOR32.SYS of a call, CR LF line ends.
std::string Door32SysText(const ServerConfig& config, int node, const CallPlayer& player,
                          int descriptor);

struct DoorProcess {
  pid_t pid = -1;
  int pty_master = -1;  // -1 on a handed-over socket
  // The server's own hold on the door's terminal, so that the master never reads as hung up
  // while the door is still starting (or has closed its side before its exit is seen).
  int pty_slave = -1;
  // The server's copy of the node's lock; the door holds its own until it exits.
  int node_lock = -1;
  std::filesystem::path node_folder;
};

// The child's number for a handed-over socket.
inline constexpr int kDoorSocketDescriptor = 3;

// Starts the door on `node`, held by `node_lock` (HoldNode), which the process keeps. `socket`
// >= 0: handed over (the caller keeps its own copy until it closes it); -1: a new
// pseudo-terminal of 80x`rows`. Throws std::runtime_error when the node folder cannot be
// written or the process not started.
DoorProcess StartDoorProcess(const ServerConfig& config, const std::filesystem::path& door,
                             int node, int node_lock, const CallPlayer& player, int socket,
                             int rows);

// Where the bundled data (the help file) is: the configured folder, or the installed one.
std::filesystem::path BundledData(const ServerConfig& config);

// The door program: the configured one, else the brawlton beside this program.
std::filesystem::path DoorProgram(const ServerConfig& config);

}  // namespace server
