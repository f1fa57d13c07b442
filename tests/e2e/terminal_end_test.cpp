// What the door leaves on a terminal when it ends. On a BBS's line in the C locale a startup
// failure is shown in CP437 on the main screen and stays there, with no mode of the caller's
// terminal left switched on. On a sysop's own terminal the door's last word, gone with the local
// screen, is said again in one plain line on standard error once the terminal is restored.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "door/vantry/kit.h"
#include "support/door_call.h"
#include "support/play_folder.h"
#include "support/program_call.h"

namespace {

using support::PlayFolder;
using support::PtyCall;
using support::PtyOptions;

// Waits for the end, pressing a key now and then: the failure screens' pauses end at a key.
// Once the door has written its last line the terminal is back in the mode it found, which
// echoes keys, so no key is pressed after it (a sanitized door takes a while to exit).
std::optional<int> WaitExitPressing(PtyCall& call, double seconds) {
  const auto start = std::chrono::steady_clock::now();
  while (std::chrono::steady_clock::now() - start < std::chrono::duration<double>(seconds)) {
    if (std::optional<int> code = call.WaitExit(0.3)) return code;
    if (call.received().find("brawlton: ") == std::string::npos) call.Type("x");
  }
  return std::nullopt;
}

// The DEC private modes (ESC [ ? n h / l) in `bytes`, in order.
std::vector<std::string> PrivateModes(const std::string& bytes) {
  std::vector<std::string> modes;
  for (std::size_t at = bytes.find("\x1b[?"); at != std::string::npos;
       at = bytes.find("\x1b[?", at + 1)) {
    std::size_t end = bytes.find_first_of("hl", at + 3);
    if (end != std::string::npos) modes.push_back(bytes.substr(at + 2, end - at - 1));
  }
  return modes;
}

// The last colour sequence (ESC [ ... m) in `bytes`.
std::string LastColours(const std::string& bytes) {
  std::string last;
  for (std::size_t at = bytes.find("\x1b["); at != std::string::npos;
       at = bytes.find("\x1b[", at + 1)) {
    std::size_t end = bytes.find_first_not_of("0123456789;", at + 2);
    if (end != std::string::npos && bytes[end] == 'm') last = bytes.substr(at, end - at + 1);
  }
  return last;
}

TEST(TerminalEnd, AStartupFailureOnABbsLineInTheCLocaleIsCp437AndLeavesNothingOn) {
  PlayFolder folder;  // no configuration file: the node's is missing
  PtyOptions options;
  options.binary = "/usr/bin/env";
  options.args = {"LC_ALL=C", BRAWLTON_BINARY, "node1.cfg"};
  PtyCall call(folder.path(), options);
  ASSERT_TRUE(call.WaitFor("File not found", 15)) << call.screen().Dump();
  EXPECT_EQ(WaitExitPressing(call, 15), door::kExitError);
  call.Drain(0.2);

  const std::string& bytes = call.received();
  EXPECT_NE(bytes.find('\xDB'), std::string::npos) << "the big ERROR! in CP437 blocks";
  EXPECT_EQ(bytes.find("\xE2\x96\x88"), std::string::npos) << "UTF-8 sent to a CP437 line";
  for (const std::string& mode : PrivateModes(bytes)) {
    EXPECT_TRUE(mode == "?25h" || mode == "?25l") << "a mode switched: " << mode;
  }
  const std::vector<std::string> modes = PrivateModes(bytes);
  if (!modes.empty()) {
    EXPECT_EQ(modes.back(), "?25h") << "the cursor left hidden";
  }
  EXPECT_EQ(LastColours(bytes), "\x1b[0m") << "the colours left set";
  // What the door said stays on the caller's screen after it ended.
  EXPECT_TRUE(call.screen().Contains("File not found  Aborting.......")) << call.screen().Dump();
  EXPECT_NE(folder.ReadFile("VANTRY.ERR").find("Vantry: ERROR #  53  in Line"), std::string::npos);
}

TEST(TerminalEnd, ASysopsTerminalKeepsOneLineOfHowTheCallEnded) {
  struct Case {
    const char* name;
    std::string door_sys;  // empty: a whole local DOOR.SYS
    std::string champion_file;
    std::string keys;  // typed at the first question
    int exit_code;
    bool alternate_screen;  // the local screen was the sysop's alternate screen
    std::string line;
  } cases[] = {
      {"a drop file too short to be one", "COM0:\r\n", "", "", door::kExitNoStart, false,
       "brawlton: the call did not start: Error reading DOOR.SYS\r\n"},
      {"an error in the game", "", "", "n", door::kExitError, true,
       "brawlton: an error ended the call: Path/File access error (VANTRY.ERR: Vantry: ERROR #  "
       "75  in Line"},
      {"the sysop's F8", "", "x", "\x1b[19~", door::kExitNormal, true,
       "brawlton: the call ended normally\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlayFolder folder;
    folder.WriteConfig();
    if (c.door_sys.empty()) {
      folder.WriteDoorSys(support::DoorSys::Local());
    } else {
      folder.WriteFile("DOOR.SYS", c.door_sys);
    }
    // A folder for the top-ten data file fails the champion screen (a damaged file would only
    // be started afresh); a whole one shows it.
    if (c.champion_file.empty()) std::filesystem::create_directory(folder.PathOf("BRT1.BUL"));
    PtyOptions options;
    options.args = {support::kConfigName};
    options.local_terminal = true;
    PtyCall call(folder.path(), options);
    if (!c.keys.empty()) {
      ASSERT_TRUE(call.WaitFor("music capabilities?", 10)) << call.screen().Dump();
      call.Type(c.keys);
    }
    EXPECT_EQ(WaitExitPressing(call, 30), c.exit_code) << call.screen().Dump();
    call.Drain(0.2);
    const std::string& bytes = call.received();
    const std::size_t line = bytes.find("brawlton: ");
    ASSERT_NE(line, std::string::npos) << call.screen().Dump();
    EXPECT_EQ(bytes.substr(line, c.line.size()), c.line);
    EXPECT_EQ(bytes.find('\n', line), bytes.size() - 1) << "one line, the last thing written";
    EXPECT_EQ(bytes.find("\x1b", line), std::string::npos) << "a plain line";
    const std::size_t left = bytes.rfind("\x1b[?1049l");
    EXPECT_EQ(left != std::string::npos, c.alternate_screen);
    EXPECT_LT(left == std::string::npos ? 0 : left, line) << "written after the restore";
  }
}

// A BBS that hands the door one terminal as stdin, stdout and stderr, with the sysop watching on
// BRAWLTON_CONSOLE: the console is restored at the end, but standard error is the caller's line,
// which never gets the line.
TEST(TerminalEnd, TheCallersLineNeverGetsTheLine) {
  PlayFolder folder;
  folder.WriteCall();
  support::ConsolePty console;
  support::DoorCallOptions options;
  options.env = {console.EnvEntry()};
  std::unique_ptr<support::DoorCall> call = support::DoorCall::Start(folder.path(), options);
  ASSERT_TRUE(call->WaitFor("music capabilities?", 10)) << call->screen().Dump();
  console.Drain(0.2);
  console.Type("\x1b[19~");  // the sysop's F8
  std::optional<int> code;
  for (int i = 0; i < 50 && !code; ++i) {
    console.Drain(0.05);
    code = call->WaitExit(0.1);
  }
  EXPECT_EQ(code, door::kExitNormal);
  EXPECT_NE(call->received().find("Thank you for using"), std::string::npos);
  EXPECT_EQ(call->received().find("brawlton: "), std::string::npos);
}

}  // namespace
