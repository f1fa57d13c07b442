// The pseudo-terminal harness and the first sight of the real program on it. The harness is
// checked with the shell first (a BBS's terminal in cooked mode, the caller's answer to the
// ANSI query, hang-up and signals, the local terminal's size), so that the door's own
// end-to-end tests can trust what it reports. Then build/brawlton started by hand without a
// configuration file: its startup failure on the terminal it was started in; and a caller of a
// BBS who gets the first question and hangs up.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>

#include "door/vantry/kit.h"
#include "support/play_folder.h"
#include "support/program_call.h"

namespace {

using support::PlayFolder;
using support::PtyCall;
using support::PtyOptions;

PtyOptions Shell(std::string script, bool cooked = true) {
  PtyOptions options;
  options.binary = "/bin/sh";
  options.args = {"-c", std::move(script)};
  options.cooked = cooked;
  return options;
}

TEST(PtyHarness, CookedTerminalTurnsEnterIntoNewLineAndEchoes) {
  PlayFolder folder;
  PtyCall call(folder.path(), Shell("echo ready; read answer; echo \"got [$answer]\"; pwd"));
  ASSERT_TRUE(call.WaitFor("ready"));
  call.Type("abc\r");
  ASSERT_TRUE(call.WaitFor("got [abc]")) << call.screen().Dump();
  EXPECT_EQ(call.screen().Text(2, 1, 3), "abc");  // the terminal's own echo
  EXPECT_TRUE(call.WaitFor(folder.path().string())) << call.screen().Dump();  // in the folder
  EXPECT_EQ(call.WaitExit(), 0);
}

TEST(PtyHarness, RawTerminalPassesCarriageReturnAsItIs) {
  PlayFolder folder;
  PtyCall call(folder.path(),
               Shell("echo ready; dd bs=1 count=2 2>/dev/null | od -An -c", /*cooked=*/false));
  ASSERT_TRUE(call.WaitFor("ready"));
  call.Type("x\r");
  ASSERT_TRUE(call.WaitFor("x  \\r")) << call.screen().Dump();
  EXPECT_EQ(call.WaitExit(), 0);
}

TEST(PtyHarness, CallerAnswersTheCursorPositionRequestUnlessPlain) {
  const std::string query =
      "stty raw -echo; printf '\\033[3;7f\\033[6n'; "
      "answer=$(dd bs=1 count=6 2>/dev/null | od -An -c | tr -d ' '); echo; echo \"[$answer]\"";
  {
    PlayFolder folder;
    PtyCall call(folder.path(), Shell(query));
    ASSERT_TRUE(call.WaitFor("[033[3;7R]")) << call.screen().Dump();
  }
  {
    // A terminal without ANSI sends nothing back: the read times out after half a second.
    PlayFolder folder;
    PtyOptions plain = Shell(
        "stty raw -echo min 0 time 5; printf '\\033[6n'; "
        "echo \"got $(dd bs=1 count=6 2>/dev/null | wc -c) bytes\"");
    plain.answers_ansi = false;
    PtyCall call(folder.path(), plain);
    ASSERT_TRUE(call.WaitFor("bytes")) << call.screen().Dump();
    EXPECT_TRUE(call.screen().Contains("got 0 bytes")) << call.screen().Dump();
    EXPECT_EQ(call.WaitExit(), 0);
  }
}

TEST(PtyHarness, HangUpSendsTheChildSighupAndSignalsReachIt) {
  PlayFolder folder;
  {
    PtyCall call(folder.path(), Shell("trap 'echo hup > hup.txt; exit 3' HUP; echo ready; "
                                      "while :; do sleep 0.05; done"));
    ASSERT_TRUE(call.WaitFor("ready"));
    call.HangUp();
    EXPECT_EQ(call.WaitExit(), 3);
    EXPECT_EQ(folder.ReadFile("hup.txt"), "hup\n");
  }
  {
    PtyCall call(folder.path(), Shell("echo ready; exec sleep 30"));
    ASSERT_TRUE(call.WaitFor("ready"));
    call.Signal(SIGTERM);
    EXPECT_EQ(call.WaitExit(), 128 + SIGTERM);
  }
  {
    PtyCall call(folder.path(), Shell("exec sleep 30"));
    EXPECT_EQ(call.WaitExit(0.2), std::nullopt);  // still running: the wait gives up
    EXPECT_TRUE(call.running());
  }
}

TEST(PtyHarness, LocalTerminalHasTheLocalScreenSize) {
  PlayFolder folder;
  PtyOptions local = Shell("stty size; printf '\\342\\225\\224\\342\\226\\210\\n'");
  local.local_terminal = true;
  PtyCall call(folder.path(), local);
  ASSERT_TRUE(call.WaitFor("25 80"));
  EXPECT_TRUE(call.WaitFor("\xC9\xDB"));  // UTF-8 from the terminal display, read as CP437
  EXPECT_EQ(call.screen().rows(), 25);
}

// A sysop who starts the door by hand without naming its configuration file sees the failure
// on the terminal: the large ERROR! and the message, then the door ends by itself.
TEST(PtySmoke, EmptyCommandLineShowsTheMissingConfigurationOnTheTerminal) {
  PlayFolder folder;
  PtyOptions options;
  options.local_terminal = true;
  PtyCall call(folder.path(), options);
  ASSERT_TRUE(call.WaitFor("No Configuration file has been specified!", 10))
      << call.screen().Dump();
  EXPECT_EQ(call.screen().Find("No Configuration file has been specified!"),
            (support::Position{20, 20}));
  // "ERROR!" drawn from the 8x8 font in full blocks, light red, top left at row 8, column 18.
  int blocks = 0;
  for (int row = 8; row < 16; ++row) {
    for (int col = 18; col < 18 + 6 * 8; ++col) {
      if (call.screen().Text(row, col, 1) == "\xDB") {
        ++blocks;
        EXPECT_EQ(call.screen().Foreground(row, col), 12) << row << "," << col;
      }
    }
  }
  EXPECT_GT(blocks, 60);
  EXPECT_EQ(call.screen().Text(7, 1, 80), std::string(80, ' '));
  EXPECT_EQ(call.WaitExit(15), door::kExitNoStart) << "the door did not end by itself";
  EXPECT_FALSE(folder.Exists("VANTRY.ERR"));  // nothing is written anywhere
}

// The way a standard-I/O BBS runs the door: a remote DOOR.SYS call on a cooked pty. The door
// asks for ANSI, gets the answer, asks its first question; the caller hangs up and the door
// ends on its own with the drop file handed back.
TEST(PtySmoke, RemoteCallerSeesTheFirstQuestionAndHangsUp) {
  PlayFolder folder;
  folder.WriteCall();
  PtyOptions options;
  options.args = {support::kConfigName};
  PtyCall call(folder.path(), options);
  const std::string question = "Does your communications program have music capabilities? ";
  ASSERT_TRUE(call.WaitFor(question, 10)) << call.screen().Dump();
  const std::optional<support::Position> at = call.screen().Find(question);
  ASSERT_TRUE(at.has_value());
  EXPECT_EQ(at->row, 7);
  EXPECT_EQ(at->col, (80 - static_cast<int>(question.size())) / 2);
  EXPECT_EQ(call.screen().Foreground(7, at->col), 5);
  EXPECT_NE(call.received().find("\x1b[6n"), std::string::npos);

  folder.WriteFile("DOOR.SYS", "");  // whatever stands here at the end was written back
  call.HangUp();
  EXPECT_EQ(call.WaitExit(5), door::kExitNormal);
  const std::string door_sys = folder.ReadFile("DOOR.SYS");
  EXPECT_EQ(std::count(door_sys.begin(), door_sys.end(), '\n'), 52);
  EXPECT_EQ(door_sys.substr(0, 7), "COM1:\r\n");
  EXPECT_NE(door_sys.find("\r\nJohn Smith\r\n"), std::string::npos);
}

}  // namespace
