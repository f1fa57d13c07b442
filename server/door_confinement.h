// What a door can reach. The server starts every door with no_new_privs and, where the kernel
// has Landlock, confined to what a call needs: it reads and writes the game folder (the shared
// roster and top ten) and its own node's folder; it reads and runs the door program (and the
// brawlton beside the server, which a wrapper may run) and the system's programs and
// libraries (/usr, /lib*); it reads /etc (the loader's cache, the time zone), the bundled data
// and /proc (the kernel keeps a confined process from the memory and open files of the server,
// which it cannot ptrace); it opens the terminal devices, and may list the names in any folder
// (the door's lookup of a file name in any case walks the folders of its path). Every other
// file is refused: the accounts and the host key in the data folder, the other nodes' drop
// files, the sysop's home. Where the kernel's Landlock is new enough, the door also can neither
// make nor take a TCP connection of its own (it has the caller's socket already) nor signal a
// process outside its call.
//
// The ruleset is built in the server for each call and put on the door in the child between
// vfork() and exec(), where only system calls are made.
#pragma once

#include <filesystem>

namespace server {

// The Landlock ABI of the running kernel; 0 when it has none or it is turned off.
int LandlockAbi();

struct DoorReach {
  std::filesystem::path game_folder;
  std::filesystem::path node_folder;
  std::filesystem::path program;
  // The brawlton beside the server, which a configured door program (a wrapper) may run.
  std::filesystem::path bundled_door;
  std::filesystem::path bundled_data;
};

// The ruleset of a door's reach (a descriptor, close-on-exec), or -1 when the kernel has no
// Landlock. Throws std::runtime_error when the kernel has it but the ruleset cannot be made.
int DoorRuleset(const DoorReach& reach);

// In the child: no_new_privs, no ambient capabilities, then the ruleset (unless -1). False
// when the confinement could not be put on; the child must not run the door then.
bool ConfineThisProcess(int ruleset);

}  // namespace server
