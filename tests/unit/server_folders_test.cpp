// The server's folders: the node folders' place, and the data folder (accounts, host key)
// kept out of every folder a door reaches.
#include <gtest/gtest.h>

#include <stdexcept>

#include "server/node_lock.h"
#include "server/server.h"

namespace {

TEST(ServerFolders, TheDataFolderIsNeverWithinADoorsReach) {
  const struct {
    const char* game;
    const char* data;
    const char* nodes;  // "": the default
    bool refused;
  } cases[] = {
      {"/srv/b/game", "/srv/b/data", "", false},
      {"/srv/b/game", "/srv/b/data", "/srv/b/nodes", false},
      {"/srv/b", "/srv/b/data", "", true},                    // data inside the game folder
      {"/srv/b/game", "/srv/b/game/data", "", true},          // the same, one level down
      {"/srv/b/game", "/srv/b/data", "/srv/b", true},         // data inside the node folder
      {"/srv/b/game", "/srv/b/data", "/srv/b/data/n", true},  // nodes inside the data folder
      {"/srv/b/game", "/srv/b/data", "/srv/b/data/../n", false},
      {"/srv/b/game", "/srv/b/datafiles", "/srv/b/data", false},  // a name's prefix only
      {"/srv/b/game", "/srv/b/data", "/srv/b/data", true},
  };
  for (const auto& each : cases) {
    server::ServerConfig config;
    config.game_folder = each.game;
    config.data_folder = each.data;
    config.node_folder = each.nodes;
    if (each.refused) {
      EXPECT_THROW(server::CheckFolders(config), std::runtime_error)
          << each.data << " " << each.nodes;
    } else {
      EXPECT_NO_THROW(server::CheckFolders(config)) << each.data << " " << each.nodes;
    }
  }
}

TEST(ServerFolders, NodeFoldersAreBesideTheDataFolderUnlessNamed) {
  server::ServerConfig config;
  config.data_folder = "/var/lib/brawlton/data/";
  EXPECT_EQ(server::NodeFolder(config, 3), "/var/lib/brawlton/nodes/3");
  config.node_folder = "/srv/nodes";
  EXPECT_EQ(server::NodeFolder(config, 12), "/srv/nodes/12");
}

}  // namespace
