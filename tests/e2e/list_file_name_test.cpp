// Where the top-ten lists may be written, on the real programs: line 1 of BRT1.BUL names the
// plain list file, and a line 1 that names one of the door's own files or a file outside the
// game folder makes the data file damaged. A call (its champion screen), `check --repair`,
// `topten rebuild` and `season new` then keep the data file aside and start a fresh list under
// the default name: no other file of the folder changes, nothing outside it changes, and no
// file's permission bits change.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "door/vantry/kit.h"
#include "support/caller_script.h"
#include "support/play_folder.h"
#include "support/program_call.h"
#include "support/shared_files.h"

namespace {

namespace fs = std::filesystem;
using support::PlayFolder;

struct FileState {
  std::string bytes;
  fs::perms mode;
  bool operator==(const FileState&) const = default;
};
using Snapshot = std::map<std::string, FileState>;  // by path relative to the root

Snapshot Take(const fs::path& root) {
  Snapshot files;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file()) continue;
    files[fs::relative(entry.path(), root).string()] =
        FileState{support::FileBytes(entry.path()), entry.status().permissions()};
  }
  return files;
}

// The game folder "game" inside `root`, every file of it at mode 0600 (so that a copy or a
// replacement that changed a mode would show), with a roster, a help file, an error log, the
// lock, a node's configuration and drop file; beside it, outside, a file "x" and a file named
// like a staged copy of it.
void MakeFolders(const PlayFolder& root, const std::string& line1) {
  root.WriteFile("x", "outside the game folder\n");
  root.WriteFile("victim.123.4.tmp", "beside it\n");
  fs::create_directory(root.PathOf("game"));
  support::DoorSys door_sys;
  root.WriteFile("game/DOOR.SYS", support::DoorSysText(door_sys));
  root.WriteFile("game/brawlton.cfg", "DOOR.SYS\r\nThe Test Board\r\nSam\r\nSysop\r\n");
  root.WriteFile("game/Users.Dat", support::RosterBytes({support::Player("Ann Lee", 260, 1500),
                                                         support::Player("John Smith", 250, 500)}));
  root.WriteFile("game/PLAYER.HLP", "How to wrestle.\r\n");
  root.WriteFile("game/VANTRY.ERR",
                 "Vantry: ERROR #  53  in Line 0  ON 01-01-2026 AT 09:00:00\r\n");
  root.WriteFile("game/BRT1.LCK", "");
  std::string data = line1 + "\r\n 1500 ,Ann Lee\r\n 500 ,John Smith\r\n";
  for (int i = 0; i < 8; ++i) data += " 0 ,NO NAME\r\n";
  root.WriteFile("game/BRT1.BUL", data);
  for (const auto& entry : fs::recursive_directory_iterator(root.path())) {
    if (entry.is_regular_file()) fs::permissions(entry.path(), fs::perms(0600));
  }
}

// Runs brawlton-sysop in the game folder; its exit status.
int Sysop(const fs::path& game, const std::vector<std::string>& args) {
  std::string command =
      std::string("'") + BRAWLTON_SYSOP_BINARY + "' --dir '" + game.string() + "'";
  for (const std::string& arg : args) command += " " + arg;
  command += " >/dev/null 2>&1 </dev/null";
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

enum class Way { kCall, kCheckRepair, kToptenRebuild, kSeasonNew };
const char* WayName(Way way) {
  switch (way) {
    case Way::kCall:
      return "a call";
    case Way::kCheckRepair:
      return "check --repair";
    case Way::kToptenRebuild:
      return "topten rebuild";
    case Way::kSeasonNew:
      return "season new";
  }
  return "";
}

// What may differ after `way`: the data file (now a fresh list under the default name), the
// default lists, one kept-aside copy of the old data file, the lock, the error log's note
// appended, and what the way itself does to a folder (a call writes DOOR.SYS back; a new season
// empties the roster and keeps the season in its folder).
void ExpectOnlyTheListChanged(Way way, const Snapshot& before, const Snapshot& after) {
  SCOPED_TRACE(WayName(way));
  const std::string old_data = before.at("game/BRT1.BUL").bytes;
  int kept_aside = 0;
  for (const auto& [name, state] : after) {
    if (name == "game/BRT1.BUL") {
      EXPECT_TRUE(state.bytes.starts_with("BRT1.BLT\r\n")) << state.bytes;
    } else if (name.starts_with("game/BRT1.BUL.")) {
      EXPECT_EQ(state.bytes, old_data) << name;
      ++kept_aside;
    } else if (name == "game/BRT1.BLT" || name == "game/BRT1G.BLT") {
      EXPECT_NE(state.bytes.find("Top Ten Scores"), std::string::npos) << name;
    } else if (name.starts_with("game/season-")) {
      EXPECT_EQ(way, Way::kSeasonNew) << name;
      EXPECT_EQ(state.bytes.find("Top Ten Scores") != std::string::npos,
                name.ends_with("/BRT1.BLT") || name.ends_with("/BRT1G.BLT"))
          << name;
    } else if (name == "game/BRT1.CHK") {
      EXPECT_EQ(way, Way::kCheckRepair);  // the repair's note of the errors it has seen
    } else if (!before.contains(name)) {
      ADD_FAILURE() << "a new file " << name;
    }
  }
  EXPECT_EQ(kept_aside, 1);
  for (const auto& [name, state] : before) {
    if (name == "game/BRT1.BUL") continue;
    SCOPED_TRACE(name);
    ASSERT_TRUE(after.contains(name)) << "gone";
    const FileState& now = after.at(name);
    EXPECT_EQ(now.mode, state.mode) << "its mode changed";
    if (name == "game/VANTRY.ERR") {
      EXPECT_TRUE(now.bytes.starts_with(state.bytes));
    } else if (name == "game/DOOR.SYS" && way == Way::kCall) {
      EXPECT_EQ(now.bytes.find("Top Ten"), std::string::npos);
      EXPECT_TRUE(now.bytes.starts_with("COM1:\r\n"));  // written back as a drop file
    } else if (name == "game/Users.Dat" && way == Way::kSeasonNew) {
      EXPECT_EQ(now.bytes, "");
    } else {
      EXPECT_EQ(now.bytes, state.bytes) << "it changed";
    }
  }
}

TEST(ListFileName, NoLineOneMakesTheListsOverwriteAnotherFile) {
  std::vector<std::string> names = {
      "Users.Dat",    "BRT1.BUL", "BRT1.LCK", "VANTRY.ERR", "PLAYER.HLP",
      "brawlton.cfg", "DOOR.SYS", "../x",     ".",          ".."};
  // Every case once per way; the calls run side by side (each waits for its champion screen).
  struct Run {
    std::string line1;
    Way way;
    std::unique_ptr<PlayFolder> root;
    Snapshot before;
    std::unique_ptr<support::PtyCall> call;
  };
  std::vector<Run> runs;
  for (Way way : {Way::kCall, Way::kCheckRepair, Way::kToptenRebuild, Way::kSeasonNew}) {
    for (std::size_t i = 0; i <= names.size(); ++i) {
      Run run{"", way, std::make_unique<PlayFolder>(), {}, nullptr};
      // The last case: an absolute path outside the folder.
      run.line1 = i < names.size() ? names[i] : run.root->PathOf("x").string();
      MakeFolders(*run.root, run.line1);
      run.before = Take(run.root->path());
      if (way == Way::kCall) {
        run.call = std::make_unique<support::PtyCall>(
            run.root->PathOf("game"), support::PtyOptions{.args = {support::kConfigName}});
      }
      runs.push_back(std::move(run));
    }
  }
  // Every call past its first question before any is waited for: the title's and the
  // champion's pauses then pass side by side.
  for (Run& run : runs) {
    if (run.way != Way::kCall) continue;
    SCOPED_TRACE("line 1 \"" + run.line1 + "\"");
    ASSERT_TRUE(run.call->WaitFor(support::prompt::kMusic, 20)) << run.call->screen().Dump();
    run.call->Type("n");
  }
  for (Run& run : runs) {
    SCOPED_TRACE("line 1 \"" + run.line1 + "\"");
    const fs::path game = run.root->PathOf("game");
    switch (run.way) {
      case Way::kCall:
        EXPECT_TRUE(run.call->WaitFor(support::prompt::kInstructions, 40))
            << run.call->screen().Dump();
        run.call->HangUp();
        EXPECT_EQ(run.call->WaitExit(10), door::kExitNormal);
        break;
      case Way::kCheckRepair:
        EXPECT_EQ(Sysop(game, {"check", "--repair"}), 1);
        break;
      case Way::kToptenRebuild:
        EXPECT_EQ(Sysop(game, {"topten", "rebuild"}), 0);
        break;
      case Way::kSeasonNew:
        EXPECT_EQ(Sysop(game, {"season", "new"}), 0);
        break;
    }
    ExpectOnlyTheListChanged(run.way, run.before, Take(run.root->path()));
  }
}

}  // namespace
