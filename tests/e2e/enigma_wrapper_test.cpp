// The ENiGMA wrapper of data/examples/enigma, run as ENiGMA's menu entry runs it (the node
// number and the drop file's path) for many nodes at once, each with ENiGMA's environment: it
// writes every node's configuration file naming that node's drop file, the door plays on each
// and writes each drop file back, and the door never sees ENiGMA's locale or BRAWLTON_
// variables.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "door/vantry/kit.h"
#include "support/caller_script.h"
#include "support/play_folder.h"
#include "support/program_call.h"

namespace {

namespace fs = std::filesystem;
using support::PlayFolder;

// The process's environment as NAME=value entries.
std::vector<std::string> EnvironmentOf(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/environ", std::ios::binary);
  std::vector<std::string> entries;
  for (std::string entry; std::getline(in, entry, '\0');) entries.push_back(entry);
  return entries;
}

TEST(EnigmaWrapper, WritesEachNodesConfigurationAndKeepsEnigmasEnvironmentOut) {
  for (int nodes : {2, 10}) {
    SCOPED_TRACE(std::to_string(nodes) + " nodes");
    PlayFolder folder;  // the door's folder, with ENiGMA's drop folders beside it in drop/
    const fs::path script = folder.PathOf("brawlton.sh");
    fs::copy_file(fs::path(BRAWLTON_SOURCE_DIR) / "data/examples/enigma/brawlton.sh", script);
    folder.CopyHelpFile();
    std::vector<std::unique_ptr<support::ProgramCall>> calls;
    for (int node = 1; node <= nodes; ++node) {
      const std::string drop = "drop/node" + std::to_string(node) + "/DOOR.SYS";
      fs::create_directories(folder.PathOf(drop).parent_path());
      support::DoorSys door_sys;
      door_sys.node_number = node;
      folder.WriteDoorSys(door_sys, drop);
      calls.push_back(std::make_unique<support::ProgramCall>(
          folder.path(),
          support::PtyOptions{.args = {std::to_string(node), folder.PathOf(drop).string()},
                              .binary = script.string(),
                              .env = {std::string("BRAWLTON=") + BRAWLTON_BINARY, "LANG=C.UTF-8",
                                      "BRAWLTON_SHELL=/bin/sh", "BRAWLTON_CONSOLE=/dev/null"}}));
    }
    for (int node = 1; node <= nodes; ++node) {
      SCOPED_TRACE("node " + std::to_string(node));
      support::ProgramCall& call = *calls[static_cast<std::size_t>(node - 1)];
      ASSERT_TRUE(call.WaitFor(support::prompt::kMusic, 20)) << call.screen().Dump();
      const std::string drop =
          folder.PathOf("drop/node" + std::to_string(node) + "/DOOR.SYS").string();
      EXPECT_EQ(folder.ReadFile("node" + std::to_string(node) + ".cfg"),
                drop + "\r\nMy Board\r\nJohn\r\nSysop\r\n");
      // The test command's BRAWLTON_VALGRIND, which no door reads, is the tests' own.
      for (const std::string& entry : EnvironmentOf(call.pid())) {
        EXPECT_FALSE(entry.starts_with("LANG=") ||
                     (entry.starts_with("BRAWLTON_") && !entry.starts_with("BRAWLTON_VALGRIND=")))
            << entry;
      }
      folder.WriteFile("drop/node" + std::to_string(node) + "/DOOR.SYS", "");
      call.HangUp();
      EXPECT_EQ(call.WaitExit(10), door::kExitNormal);
      EXPECT_TRUE(folder.ReadFile("drop/node" + std::to_string(node) + "/DOOR.SYS")
                      .starts_with("COM1:\r\n"))
          << "written back";
    }
    EXPECT_FALSE(folder.Exists("VANTRY.ERR")) << folder.ReadFile("VANTRY.ERR");
  }
}

// Without the drop file's path the wrapper writes nothing and says how it is run.
TEST(EnigmaWrapper, RefusesACallWithoutItsArguments) {
  PlayFolder folder;
  const fs::path script = folder.PathOf("brawlton.sh");
  fs::copy_file(fs::path(BRAWLTON_SOURCE_DIR) / "data/examples/enigma/brawlton.sh", script);
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{}, {"1"}, {"x1", "drop/node1/DOOR.SYS"}}) {
    support::ProgramCall call(folder.path(),
                              support::PtyOptions{.args = args, .binary = script.string()});
    EXPECT_EQ(call.WaitExit(10), 2);
    EXPECT_NE(call.received().find("usage:"), std::string::npos) << call.received();
  }
  EXPECT_FALSE(folder.Exists("node1.cfg"));
}

}  // namespace
