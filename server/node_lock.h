// A node's folder and its hold. Each node has a folder of its own in the configured node
// folder (never inside the data folder, which holds the accounts and the host key) with the
// drop file and the door's configuration file of its call, and a lock file beside it ("1.lock"
// for node 1, out of the door's reach). The server takes the lock (flock) when it gives the
// node out and hands it to the door it starts there, which keeps it until it exits: a node
// stays taken while its door runs, even when the server that started it has been killed and
// another one started since. A new server passes a held node by, and `--who` shows a call
// only while its node is held.
#pragma once

#include <filesystem>

#include "server/config.h"

namespace server {

// The folder of the node folders: the configured one, else "nodes" beside the data folder.
std::filesystem::path NodesRoot(const ServerConfig& config);
std::filesystem::path NodeFolder(const ServerConfig& config, int node);

// The node's folder made (mode 0700) and its lock taken: the lock's descriptor (close-on-exec),
// or -1 when a door still holds the node. Throws std::runtime_error, naming what failed, when
// the folder or the lock file cannot be made (a full disk, a folder without the right).
int HoldNode(const ServerConfig& config, int node);

// Whether some process holds the node now (this one included); false for a node never used.
bool NodeHeld(const ServerConfig& config, int node);

}  // namespace server
