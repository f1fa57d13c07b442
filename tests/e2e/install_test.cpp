// The door as a sysop installs and sets it up. `cmake --install` of this build tree into a
// fresh prefix lays out the programs, their manual pages and the data files where a Linux system
// keeps them, and the installed programs run. Then the layout the set-up guides describe: the
// door's own folder as the working directory, with each node's configuration file naming that
// node's drop file in a folder of its own by a relative path.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "door/vantry/kit.h"
#include "support/play_folder.h"
#include "support/program_call.h"
#include "support/run_command.h"

namespace {

namespace fs = std::filesystem;
using support::Finished;
using support::PlayFolder;
using support::RunCommand;

std::string Slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

bool IsExecutable(const fs::path& path) {
  std::error_code ignored;
  return (fs::status(path, ignored).permissions() & fs::perms::owner_exec) != fs::perms::none;
}

// The build tree is where the program was built; the cmake that configured it is named in its
// cache, so the test installs with the same cmake whatever is on the PATH.
fs::path BuildTree() { return fs::path(BRAWLTON_BINARY).parent_path(); }

std::string CmakeOfBuildTree() {
  std::ifstream cache(BuildTree() / "CMakeCache.txt");
  const std::string key = "CMAKE_COMMAND:INTERNAL=";
  for (std::string line; std::getline(cache, line);) {
    if (line.rfind(key, 0) == 0) return line.substr(key.size());
  }
  return "cmake";
}

std::string FirstRequestLine(const std::string& roff) {
  std::istringstream lines(roff);
  for (std::string line; std::getline(lines, line);) {
    // Comment lines come first (the preprocessor line '\" t among them).
    if (line.rfind(".\\\"", 0) != 0 && line.rfind("'\\\"", 0) != 0) return line;
  }
  return "";
}

TEST(Install, PutsTheProgramItsManualAndTheDataFilesUnderThePrefix) {
  PlayFolder prefix;
  const Finished install = RunCommand(text::ShellWord(CmakeOfBuildTree()) + " --install " +
                                      text::ShellWord(BuildTree().string()) + " --prefix " +
                                      text::ShellWord(prefix.path().string()));
  ASSERT_EQ(install.status, 0) << install.output;

  const fs::path program = prefix.path() / "bin" / "brawlton";
  ASSERT_TRUE(fs::exists(program)) << install.output;
  EXPECT_TRUE(IsExecutable(program));

  // The installed program is the one built here: it answers --version as the build tree's does.
  const Finished version = RunCommand(text::ShellWord(program.string()) + " --version");
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.output.rfind("brawlton ", 0), 0u) << version.output;
  EXPECT_EQ(version.output, RunCommand(text::ShellWord(BRAWLTON_BINARY) + " --version").output);

  // The sysop's tool beside it, the one built here too.
  const fs::path sysop = prefix.path() / "bin" / "brawlton-sysop";
  ASSERT_TRUE(fs::exists(sysop)) << install.output;
  const Finished usage = RunCommand(text::ShellWord(sysop.string()) + " --help");
  EXPECT_EQ(usage.status, 0);
  EXPECT_EQ(usage.output, RunCommand(text::ShellWord(BRAWLTON_SYSOP_BINARY) + " --help").output);

  // And the server, the one built here.
  const fs::path server = prefix.path() / "bin" / "brawlton-server";
  ASSERT_TRUE(fs::exists(server)) << install.output;
  EXPECT_EQ(RunCommand(text::ShellWord(server.string()) + " --version").output,
            RunCommand(text::ShellWord(BRAWLTON_SERVER) + " --version").output);

  // The manual pages, as written, in section 1 of the man tree.
  const fs::path source = BRAWLTON_SOURCE_DIR;
  for (const std::string name : {"brawlton", "brawlton-sysop", "brawlton-server"}) {
    const fs::path manual = prefix.path() / "share" / "man" / "man1" / (name + ".1");
    ASSERT_TRUE(fs::exists(manual)) << install.output;
    const std::string roff = Slurp(manual);
    EXPECT_EQ(roff, Slurp(source / "man" / (name + ".1")));
    std::string title = ".TH " + name + " 1 ";
    std::transform(title.begin(), title.end(), title.begin(), ::toupper);
    EXPECT_EQ(FirstRequestLine(roff).rfind(title, 0), 0u) << FirstRequestLine(roff);
  }

  // The data files a sysop copies into the door's folder, and every per-BBS example with it;
  // the wrapper scripts stay executable.
  const fs::path share = prefix.path() / "share" / "brawlton";
  for (const char* name : {"PLAYER.HLP", "brawlton.cfg", "DOOR.SYS"}) {
    ASSERT_TRUE(fs::exists(share / name)) << name;
    EXPECT_EQ(Slurp(share / name), Slurp(source / "data" / name)) << name;
  }
  const fs::path examples = source / "data" / "examples";
  int example_files = 0;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(examples)) {
    if (!entry.is_regular_file()) continue;
    ++example_files;
    const fs::path installed = share / "examples" / fs::relative(entry.path(), examples);
    ASSERT_TRUE(fs::exists(installed)) << installed;
    EXPECT_EQ(Slurp(installed), Slurp(entry.path())) << installed;
    EXPECT_EQ(IsExecutable(installed), IsExecutable(entry.path())) << installed;
  }
  EXPECT_GT(example_files, 0);
}

// groff formats each page without a warning, and what a sysop looks for is there: the door's
// sections, files and variables, the tool's commands.
TEST(Install, ManualPagesFormatCleanly) {
  if (RunCommand("command -v groff").status != 0) {
    GTEST_SKIP() << "groff is not installed; the pages' form is checked at install";
  }
  struct Page {
    const char* file;
    std::vector<std::string> headings;
    std::vector<std::string> texts;
  };
  const Page pages[] = {
      {"brawlton.1",
       {"SYNOPSIS", "DESCRIPTION", "CONFIGURATION FILE", "DROP FILES", "ENVIRONMENT", "FILES",
        "EXIT STATUS", "SIGNALS"},
       {"brawlton - a wrestling game", "BRAWLTON_CONSOLE", "BRAWLTON_LINE", "BRAWLTON_SHELL",
        "DOOR32.SYS", "Users.Dat", "VANTRY.ERR", "BRT1.LCK", "SIGHUP"}},
      {"brawlton-sysop.1",
       {"SYNOPSIS", "DESCRIPTION", "COMMANDS", "DELETED RECORDS", "EXIT STATUS", "FILES"},
       {"players", "show", "set", "delete", "topten rebuild", "topten clear", "season new",
        "season list", "check", "log", "--dir"}},
  };
  for (const Page& each : pages) {
    SCOPED_TRACE(each.file);
    const fs::path manual = fs::path(BRAWLTON_SOURCE_DIR) / "man" / each.file;
    const Finished warnings =
        RunCommand("groff -t -man -Tutf8 -ww -z " + text::ShellWord(manual.string()));
    EXPECT_EQ(warnings.status, 0);
    EXPECT_EQ(warnings.output, "");
    const Finished page =
        RunCommand("groff -t -man -Tascii -P-cbou " + text::ShellWord(manual.string()),
                   /*with_errors=*/false);
    ASSERT_EQ(page.status, 0);
    for (const std::string& heading : each.headings) {
      EXPECT_NE(page.output.find("\n" + heading + "\n"), std::string::npos) << heading;
    }
    for (const std::string& text : each.texts) {
      EXPECT_NE(page.output.find(text), std::string::npos) << text;
    }
  }
}

// The server's page as well, with every setting of its configuration file.
TEST(Install, ServerManualPageFormatsCleanlyAndNamesEverySetting) {
  const fs::path manual = fs::path(BRAWLTON_SOURCE_DIR) / "man" / "brawlton-server.1";
  if (RunCommand("command -v groff").status != 0) GTEST_SKIP() << "groff is not installed";
  const Finished warnings =
      RunCommand("groff -man -Tutf8 -ww -z " + text::ShellWord(manual.string()));
  EXPECT_EQ(warnings.status, 0);
  EXPECT_EQ(warnings.output, "");
  const Finished page = RunCommand("groff -man -Tascii -P-cbou " + text::ShellWord(manual.string()),
                                   /*with_errors=*/false);
  ASSERT_EQ(page.status, 0);
  for (const char* heading : {"SYNOPSIS", "DESCRIPTION", "OPTIONS", "PLAYERS", "CONFIGURATION FILE",
                              "FILES", "SIGNALS", "EXIT STATUS"}) {
    EXPECT_NE(page.output.find("\n" + std::string(heading) + "\n"), std::string::npos) << heading;
  }
  // Every key the example configuration sets is described.
  std::istringstream example(
      Slurp(fs::path(BRAWLTON_SOURCE_DIR) / "data/examples/server/brawlton-server.cfg"));
  int keys = 0;
  for (std::string line; std::getline(example, line);) {
    if (line.empty() || line[0] == '#') continue;
    const std::string key = line.substr(0, line.find(' '));
    EXPECT_NE(page.output.find(key, page.output.find("CONFIGURATION FILE")), std::string::npos)
        << key;
    ++keys;
  }
  EXPECT_GT(keys, 10);
}

// The door's folder is the working directory and holds the shared files; node 1's drop file
// lies in a folder of its own, named relative to the door's folder and in another case than
// on disk, with LF line ends as a Linux BBS writes it. The call reads it, and hands it back
// there, not into the door's folder.
TEST(Install, NodeDropFileInItsOwnFolderIsReadAndHandedBackThere) {
  PlayFolder door_folder;
  fs::create_directory(door_folder.PathOf("node1"));
  support::DoorSys door_sys;
  door_sys.line_end = "\n";
  door_folder.WriteDoorSys(door_sys, "node1/DOOR.SYS");
  door_folder.WriteFile("node1.cfg", "node1/door.sys\nMy Board\nJohn\nSysop\n");
  door_folder.CopyHelpFile();

  support::PtyOptions options;
  options.args = {"node1.cfg"};
  support::PtyCall call(door_folder.path(), options);
  ASSERT_TRUE(call.WaitFor("Does your communications program have music capabilities?", 10))
      << call.screen().Dump();

  door_folder.WriteFile("node1/DOOR.SYS", "");  // whatever stands here at the end was written
  call.HangUp();
  EXPECT_EQ(call.WaitExit(5), door::kExitNormal);
  const std::string handed_back = door_folder.ReadFile("node1/DOOR.SYS");
  EXPECT_EQ(handed_back.rfind("COM1:", 0), 0u) << handed_back;
  EXPECT_NE(handed_back.find("John Smith"), std::string::npos) << handed_back;
  EXPECT_FALSE(door_folder.Exists("DOOR.SYS"));
  EXPECT_FALSE(door_folder.Exists("VANTRY.ERR")) << door_folder.ReadFile("VANTRY.ERR");
}

}  // namespace
