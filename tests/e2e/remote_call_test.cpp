// The real program as a BBS runs it on a pseudo-terminal: a caller whose terminal does not
// answer the ANSI query gets plain text, a BBS that stops the door with SIGTERM still gets its
// drop file back at once, and the terminal is handed back in the mode the BBS left it.
#include <gtest/gtest.h>
#include <signal.h>
#include <termios.h>

#include <chrono>

#include "door/vantry/kit.h"
#include "support/play_folder.h"
#include "support/program_call.h"

namespace {

using support::PlayFolder;
using support::PtyCall;
using support::PtyOptions;

const std::string kMusicQuestion = "Does your communications program have music capabilities? ";

PtyOptions Remote(bool answers_ansi = true) {
  PtyOptions options;
  options.args = {support::kConfigName};
  options.answers_ansi = answers_ansi;
  return options;
}

TEST(RemoteCall, PlainCallerGetsNoEscapeSequences) {
  PlayFolder folder;
  folder.WriteCall();
  PtyCall call(folder.path(), Remote(/*answers_ansi=*/false));
  ASSERT_TRUE(call.WaitFor(kMusicQuestion, 10)) << call.screen().Dump();
  // Everything after the ANSI query is bare text: a form feed for the clear, no colour, no
  // cursor positions.
  std::string after_query = call.received().substr(call.received().find("\x1b[6n") + 4);
  EXPECT_EQ(after_query.find('\x1b'), std::string::npos);
  EXPECT_NE(after_query.find('\f'), std::string::npos);
  call.Type("n");
  ASSERT_TRUE(call.WaitFor("Brawlton", 10)) << call.screen().Dump();
  call.HangUp();
  EXPECT_EQ(call.WaitExit(5), door::kExitNormal);
}

TEST(RemoteCall, SigtermEndsTheCallAtOnceWithTheDropFileWrittenBack) {
  PlayFolder folder;
  folder.WriteCall();
  PtyCall call(folder.path(), Remote());
  ASSERT_TRUE(call.WaitFor(kMusicQuestion, 10)) << call.screen().Dump();
  folder.WriteFile("DOOR.SYS", "");
  auto sent = std::chrono::steady_clock::now();
  call.Signal(SIGTERM);
  EXPECT_EQ(call.WaitExit(5), door::kExitNormal);
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - sent).count();
  EXPECT_LT(seconds, 1.0);
  EXPECT_EQ(folder.ReadFile("DOOR.SYS").substr(0, 7), "COM1:\r\n");
  EXPECT_FALSE(folder.Exists("VANTRY.ERR"));
}

TEST(RemoteCall, HangUpDuringTheTitlePauseEndsWithinASecond) {
  PlayFolder folder;
  folder.WriteCall();
  PtyCall call(folder.path(), Remote());
  ASSERT_TRUE(call.WaitFor(kMusicQuestion, 10));
  call.Type("n");
  ASSERT_TRUE(call.WaitFor("Brawlton", 10)) << call.screen().Dump();  // the 8-second title
  folder.WriteFile("DOOR.SYS", "");
  auto gone = std::chrono::steady_clock::now();
  call.HangUp();
  EXPECT_EQ(call.WaitExit(5), door::kExitNormal);
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - gone).count();
  EXPECT_LT(seconds, 1.0);
  EXPECT_EQ(folder.ReadFile("DOOR.SYS").substr(0, 7), "COM1:\r\n");
}

}  // namespace

namespace {

TEST(LocalCall, SigtermEndsALocalCallWithTheDropFileWrittenBack) {
  PlayFolder folder;
  folder.WriteConfig();
  folder.WriteDoorSys(support::DoorSys::Local());
  PtyOptions options;
  options.args = {support::kConfigName};
  options.local_terminal = true;
  PtyCall call(folder.path(), options);
  ASSERT_TRUE(call.WaitFor(kMusicQuestion, 10)) << call.screen().Dump();
  EXPECT_TRUE(call.WaitFor("HOME=Help", 2)) << call.screen().Dump();  // the status rows
  folder.WriteFile("DOOR.SYS", "");
  call.Signal(SIGTERM);
  EXPECT_EQ(call.WaitExit(5), door::kExitNormal);
  EXPECT_EQ(folder.ReadFile("DOOR.SYS").substr(0, 7), "COM0:\r\n");
}

}  // namespace
