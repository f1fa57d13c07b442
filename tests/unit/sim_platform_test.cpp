// The test machinery itself: the simulated clock, line, keyboard and waiter, the caller's
// terminal decoder and the in-process call harness. Every other sim and e2e test stands on
// these, so a fault here would make them pass or fail for the wrong reason.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <tuple>

#include "door/vantry/kit.h"
#include "platform/sim/sim.h"
#include "support/caller_screen.h"
#include "support/sim_call.h"

namespace {

using platform::CalendarDate;
using platform::PcKey;
using platform::TimeOfDay;
using platform::sim::SimPlatform;
using platform::sim::SimTimeout;
using support::CallerScreen;

// --- clock --------------------------------------------------------------------------------

TEST(SimClock, TimeOfDayWrapsAtMidnightAndTheDateMovesOn) {
  // Each row starts a clock at `date` and `start`, advances it by `advance` seconds and gives the
  // time and date it must then show. The last row adds three days and 61 seconds to 10:00:00 on
  // the 24th, which makes 10:01:01 on the 27th. In floating point 0.29 * 100 falls just short of
  // 29, so a conversion that merely truncates it would show 28 hundredths.
  struct Case {
    CalendarDate date;
    TimeOfDay start;
    double advance;
    TimeOfDay time;
    CalendarDate today;
  } cases[] = {
      {{1993, 12, 24}, {10, 0, 0, 0}, 0.29, {10, 0, 0, 29}, {1993, 12, 24}},
      {{1993, 12, 24}, {23, 59, 30, 0}, 29.99, {23, 59, 59, 99}, {1993, 12, 24}},
      {{1993, 12, 24}, {23, 59, 30, 0}, 45, {0, 0, 15, 0}, {1993, 12, 25}},
      {{1993, 12, 31}, {23, 0, 0, 0}, 3600, {0, 0, 0, 0}, {1994, 1, 1}},
      {{1996, 2, 28}, {12, 0, 0, 0}, 86400, {12, 0, 0, 0}, {1996, 2, 29}},
      {{1993, 12, 24}, {10, 0, 0, 0}, 3 * 86400 + 61, {10, 1, 1, 0}, {1993, 12, 27}},
  };
  for (const Case& c : cases) {
    // A new clock for each row, so that one row's advance does not add to the next.
    platform::sim::SimClock clock(c.date, c.start);
    clock.Advance(c.advance);
    TimeOfDay t = clock.Now();
    CalendarDate d = clock.Today();
    // The advances all differ, so this number alone tells which row failed.
    SCOPED_TRACE(c.advance);
    EXPECT_EQ(std::tie(t.hours, t.minutes, t.seconds, t.hundredths),
              std::tie(c.time.hours, c.time.minutes, c.time.seconds, c.time.hundredths));
    EXPECT_EQ(std::tie(d.year, d.month, d.day), std::tie(c.today.year, c.today.month, c.today.day));
  }
}

TEST(SimClock, NeverGoesBack) {
  platform::sim::SimClock clock;
  // The start is read and not assumed to be zero; the tests below also give their times relative
  // to the clock's own reading.
  const double start = clock.now();
  // A negative advance and a Set to an earlier time must both leave the clock where it is.
  clock.Advance(-5);
  clock.Set(start - 100);
  EXPECT_EQ(clock.now(), start);
  // The refused moves must leave nothing behind: a forward Set still lands exactly on the time
  // asked for.
  clock.Set(start + 7);
  EXPECT_EQ(clock.now(), start + 7);
}

// --- line and keyboard --------------------------------------------------------------------

TEST(SimLine, BytesArriveAtTheirTimesInOrder) {
  SimPlatform sim;
  const double t = sim.clock.now();
  sim.line.Open();
  // Bytes are injected in the order b, a, c for the seconds 2, 1, 2 and must be read as a, b, c:
  // by time first, then by order of injection.
  sim.line.Inject("b", t + 2);
  sim.line.Inject("a", t + 1);
  sim.line.Inject("c", t + 2);  // same time as "b": comes after it
  EXPECT_FALSE(sim.line.ByteWaiting());
  // With nothing due ReadByte gives 0, the same as a real 0 byte would, so a caller that must tell
  // them apart asks ByteWaiting first.
  EXPECT_EQ(sim.line.ReadByte(), 0);
  // Halfway between the two times only 'a' has arrived; the second read must not reach ahead to
  // 'b'.
  sim.clock.Set(t + 1.5);
  EXPECT_EQ(sim.line.ReadByte(), 'a');
  EXPECT_EQ(sim.line.ReadByte(), 0);
  // A byte counts as arrived at exactly its own time, not just after it.
  sim.clock.Set(t + 2);
  EXPECT_EQ(sim.line.ReadByte(), 'b');
  EXPECT_EQ(sim.line.ReadByte(), 'c');
  EXPECT_FALSE(sim.line.ByteWaiting());
}

TEST(SimLine, ClosedLineHoldsBytesAndPurgeDropsOnlyWhatHasArrived) {
  SimPlatform sim;
  const double t = sim.clock.now();
  // Without a time the bytes are due at once, so what holds them back here is the closed line and
  // not the clock.
  sim.line.Inject("xy");
  sim.line.Inject("z", t + 10);
  EXPECT_FALSE(sim.line.ByteWaiting());  // not open yet
  sim.line.Open();
  EXPECT_TRUE(sim.line.ByteWaiting());
  sim.line.Close();
  sim.line.Open();
  EXPECT_EQ(sim.line.open_count(), 2);
  EXPECT_EQ(sim.line.close_count(), 1);
  // Purge throws away x and y, which are due, but must leave z, which arrives ten seconds later.
  sim.line.Purge();
  EXPECT_FALSE(sim.line.ByteWaiting());
  sim.clock.Set(t + 10);
  EXPECT_EQ(sim.line.ReadByte(), 'z');
}

TEST(SimLine, SendIsRecordedUntilTheCallerHangsUp) {
  SimPlatform sim;
  const double t = sim.clock.now();
  sim.line.Send("early");  // not open: recorded and counted
  EXPECT_EQ(sim.line.sends_while_closed(), 1);
  sim.line.Open();
  sim.line.HangUpAt(t + 5);
  sim.line.Send("one");
  // TakeSent hands over what was sent since the last take, while sent() further down still holds
  // the whole call's output.
  EXPECT_EQ(sim.line.TakeSent(), "earlyone");
  EXPECT_FALSE(sim.line.CarrierLost());
  // The carrier is lost at exactly the hang-up time. Text sent from then on reaches neither
  // TakeSent nor sent().
  sim.clock.Set(t + 5);
  EXPECT_TRUE(sim.line.CarrierLost());
  sim.line.Send("lost");
  EXPECT_EQ(sim.line.TakeSent(), "");
  EXPECT_EQ(sim.line.sent(), "earlyone");
}

TEST(SimKeyboard, KeysComeAtTheirTimes) {
  SimPlatform sim;
  const double t = sim.clock.now();
  // F8 is queued first but for a later time, so the typed letters must come out before it although
  // all three are due when they are read.
  sim.keyboard.Press(platform::sim::ExtendedKey(platform::scan::kF8), t + 3);
  sim.keyboard.Type("ab", t + 1);
  EXPECT_FALSE(sim.keyboard.ReadKey());
  sim.clock.Set(t + 3);
  // An ordinary key carries its character with scan code 0; an extended key such as F8 has
  // character 0 and its scan code instead.
  EXPECT_EQ(sim.keyboard.ReadKey(), (PcKey{'a', 0, 0}));
  EXPECT_EQ(sim.keyboard.ReadKey(), (PcKey{'b', 0, 0}));
  EXPECT_EQ(sim.keyboard.ReadKey(), (PcKey{0, platform::scan::kF8, 0}));
  EXPECT_FALSE(sim.keyboard.ReadKey());
}

// --- waiter -------------------------------------------------------------------------------

TEST(SimWaiter, WaitJumpsToTheNextEventOrTheDeadline) {
  SimPlatform sim;
  const double t = sim.clock.now();
  // The line must be open for its byte to end a wait; ClosedLineBytesDoNotEndAWait shows the other
  // case.
  sim.line.Open();
  sim.line.Inject("x", t + 30);
  sim.keyboard.Type("k", t + 50);
  sim.line.HangUpAt(t + 70);

  sim.waiter.WaitForInput(10);  // nothing before the deadline
  EXPECT_EQ(sim.clock.now(), t + 10);
  sim.waiter.WaitForInput(180);  // the byte
  EXPECT_EQ(sim.clock.now(), t + 30);
  sim.waiter.WaitForInput(180);  // the byte is still unread: returns at once
  EXPECT_EQ(sim.clock.now(), t + 30);
  // The byte has to be read before the next wait, which would otherwise return at once again. The
  // key below is read for the same reason.
  EXPECT_EQ(sim.line.ReadByte(), 'x');
  sim.waiter.WaitForInput(180);  // the key
  EXPECT_EQ(sim.clock.now(), t + 50);
  EXPECT_TRUE(sim.keyboard.ReadKey());
  sim.waiter.WaitForInput(180);  // the hang-up
  EXPECT_EQ(sim.clock.now(), t + 70);
  sim.waiter.WaitForInput(180);  // lost stays lost: at once
  EXPECT_EQ(sim.clock.now(), t + 70);
  // All six calls count, the two that returned at once included.
  EXPECT_EQ(sim.waiter.waits(), 6);
}

TEST(SimWaiter, ClosedLineBytesDoNotEndAWait) {
  SimPlatform sim;
  const double t = sim.clock.now();
  sim.line.Inject("x");  // a local call: the line is never opened
  // The byte is due from the start, yet the wait must run its full five seconds because no one can
  // read it from a closed line.
  sim.waiter.WaitForInput(5);
  EXPECT_EQ(sim.clock.now(), t + 5);
}

TEST(SimWaiter, SleepIgnoresInputButStopsAtTheHangUp) {
  SimPlatform sim;
  const double t = sim.clock.now();
  sim.line.Open();
  sim.line.Inject("x", t + 1);
  sim.keyboard.Type("k", t + 1);
  // Byte and key both fall due after one second and must not cut the two-second sleep short.
  sim.waiter.Sleep(2);
  EXPECT_EQ(sim.clock.now(), t + 2);
  // The clock stands at t + 2, so a sleep of five seconds would end at t + 7; the hang-up must
  // stop it at t + 3.5.
  sim.line.HangUpAt(t + 3.5);
  sim.waiter.Sleep(5);
  EXPECT_EQ(sim.clock.now(), t + 3.5);
  // With the carrier already gone a sleep takes no time at all, but it is still counted.
  sim.waiter.Sleep(5);
  EXPECT_EQ(sim.clock.now(), t + 3.5);
  EXPECT_EQ(sim.waiter.sleeps(), 3);
}

TEST(SimWaiter, IdleHookRunsWhenNothingIsDueAndWhatItTypesEndsTheWait) {
  SimPlatform sim;
  const double t = sim.clock.now();
  sim.line.Open();
  int turns = 0;
  // The hook returns true to say that it did something, and the wait then looks again for input
  // before it moves the clock.
  sim.waiter.SetIdleHook([&] {
    ++turns;
    // The second turn injects a byte that is due at once, which ends the wait with the clock still
    // at t.
    if (turns == 2) {
      sim.line.Inject("y");
      return true;
    }
    return turns < 2;  // the first turn claims work but schedules nothing: asked again
  });
  sim.waiter.WaitForInput(60);
  EXPECT_EQ(turns, 2);
  EXPECT_EQ(sim.clock.now(), t);
  EXPECT_EQ(sim.line.ReadByte(), 'y');
  sim.waiter.WaitForInput(60);  // hook has nothing more: the clock runs to the deadline
  // The third turn returns false, since 3 < 2 does not hold, so the hook is not asked again and
  // the clock may move on.
  EXPECT_EQ(turns, 3);
  EXPECT_EQ(sim.clock.now(), t + 60);
}

TEST(SimWaiter, RunawaysThrowSimTimeout) {
  {
    SimPlatform sim;  // a door that waits forever runs into the time limit
    // The limit is a point on the clock, not a length of time. Five waits of 180 seconds reach
    // 900; the sixth would end at 1080, past the limit of 1000, and must throw.
    sim.waiter.SetTimeLimit(sim.clock.now() + 1000);
    EXPECT_THROW(for (;;) sim.waiter.WaitForInput(180), SimTimeout);
    EXPECT_LE(sim.clock.now(), sim.waiter.time_limit());
  }
  {
    SimPlatform sim;  // a key that is due but never read: the waits return without end
    // These waits return without moving the clock, so the time limit is not what stops them; the
    // waiter has to notice the endless returns themselves.
    sim.keyboard.Type("k");
    EXPECT_THROW(for (;;) sim.waiter.WaitForInput(180), SimTimeout);
  }
  {
    SimPlatform sim;  // a hook that always claims work
    sim.waiter.SetIdleHook([] { return true; });
    // Here one single wait must throw, because the hook keeps it busy inside the call and it would
    // not come back.
    EXPECT_THROW(sim.waiter.WaitForInput(1), SimTimeout);
  }
}

// --- caller's screen ----------------------------------------------------------------------

TEST(CallerScreen, ColoursAreReadAsPcColourNumbers) {
  // ANSI and the PC number red and blue the other way round, and bold adds 8 to the foreground.
  // For 1;31;44 ANSI red 1 becomes PC 4, plus 8 makes 12, and ANSI blue 4 becomes background 1.
  struct Case {
    const char* sgr;
    int fg;
    int bg;
    bool blink;
  } cases[] = {
      {"\x1b[1;33;40m", 14, 0, false}, {"\x1b[0;33;40m", 6, 0, false},
      {"\x1b[0;34;47m", 1, 7, false},  {"\x1b[1;31;44m", 12, 1, false},
      {"\x1b[0;36;42m", 3, 2, false},  {"\x1b[1;30;46m", 8, 3, false},
      {"\x1b[1;37;41m", 15, 4, false}, {"\x1b[5;37;40m", 7, 0, true},
      {"\x1b[5;32;45m", 2, 5, true},   {"\x1b[0m", 7, 0, false},
  };
  for (const Case& c : cases) {
    // Colours carry over within one screen. Without a new one the row 5;37;40 would inherit the
    // bold of the row before and give 15 instead of 7.
    CallerScreen screen;
    screen.Feed(std::string(c.sgr) + "X");
    // Skips the escape character, so that the trace prints as plain text.
    SCOPED_TRACE(c.sgr + 1);
    EXPECT_EQ(screen.Text(1, 1, 1), "X");
    EXPECT_EQ(screen.Foreground(1, 1), c.fg);
    EXPECT_EQ(screen.Background(1, 1), c.bg);
    EXPECT_EQ(screen.Blink(1, 1), c.blink);
  }
}

TEST(CallerScreen, CursorPositionAndTextAtIt) {
  CallerScreen screen;
  // Row comes before column, and both count from 1.
  screen.Feed("\x1b[5;10f");
  EXPECT_EQ(screen.CursorRow(), 5);
  EXPECT_EQ(screen.CursorCol(), 10);
  screen.Feed("\x1b[1;33;40mhello");
  // The length must be given: built from the literal alone the string would end at the 0 byte and
  // be empty.
  screen.Feed(std::string("\0", 1));  // Print's trailing 0 byte shows nothing
  // The sixth cell was not drawn on and reads as a space. The cursor stands at 10 + 5 = 15, so the
  // 0 byte did not move it.
  EXPECT_EQ(screen.Text(5, 10, 6), "hello ");
  EXPECT_EQ(screen.CursorCol(), 15);
  EXPECT_EQ(screen.Find("hello"), (support::Position{5, 10}));
  EXPECT_EQ(screen.RowText(5).size(), 80u);
  EXPECT_FALSE(screen.Contains("world"));
}

TEST(CallerScreen, FormFeedClearsTheScreenAndHomesTheCursor) {
  CallerScreen screen;
  // The form feed comes after text on two rows, so both the clearing and the move home can be
  // seen.
  screen.Feed("first line\r\nsecond\x0c");
  EXPECT_EQ(screen.RowText(1), std::string(80, ' '));
  EXPECT_EQ(screen.RowText(2), std::string(80, ' '));
  EXPECT_EQ(screen.CursorRow(), 1);
  EXPECT_EQ(screen.CursorCol(), 1);
  screen.Feed("after");
  EXPECT_EQ(screen.Text(1, 1, 5), "after");
}

TEST(CallerScreen, Cp437GlyphsComeBackAsTheSameBytes) {
  // Box corners and lines, shades, blocks, a face and an arrow from the control range, the
  // house at 127, accented letters.
  const std::string art = "\xC9\xCD\xBB\xBA\xC8\xBC\xB0\xB1\xB2\xDB\xDC\xDF\x01\x1A\x7F\x82\xE1";
  CallerScreen screen;
  // The bytes 01 and 1A are control codes elsewhere; here they must be drawn, each in a cell of
  // its own like the other glyphs.
  screen.Feed(art);
  EXPECT_EQ(screen.Text(1, 1, static_cast<int>(art.size())), art);
  EXPECT_EQ(screen.CursorCol(), static_cast<int>(art.size()) + 1);  // one cell each
  EXPECT_TRUE(screen.Contains("\xC9\xCD\xBB"));
}

TEST(CallerScreen, CursorPositionRequestIsAnsweredOnlyWhenTheTerminalDoesAnsi) {
  CallerScreen ansi;
  // The request ESC[6n is answered with ESC[row;columnR, so the position set just before it must
  // come back in the reply.
  ansi.Feed("\x1b[3;7f\x1b[6n");
  EXPECT_EQ(ansi.TakeReply(), "\x1b[3;7R");
  // Taking the reply empties it; a second take must not answer the same request twice.
  EXPECT_EQ(ansi.TakeReply(), "");
  CallerScreen plain;
  plain.answers_ansi = false;
  plain.Feed("\x1b[6n");
  EXPECT_EQ(plain.TakeReply(), "");
}

TEST(CallerScreen, MusicBellsAndSplitSequences) {
  CallerScreen screen;
  // The tune runs from ESC[M to the 0E byte and leaves no mark on the screen, so B lands next to
  // A. The literal is split because B is a hex digit and would otherwise become part of the \x0e
  // escape.
  screen.Feed(
      "A\x1b[Mo1 c c d\x0e"
      "B\x07");
  EXPECT_EQ(screen.Text(1, 1, 3), "AB ");
  ASSERT_EQ(screen.music().size(), 1u);
  EXPECT_EQ(screen.music()[0], "o1 c c d");
  // The 0E byte that ends the tune is not a bell; the single 07 is.
  EXPECT_EQ(screen.bells(), 1);
  // A sequence cut between two reads still works.
  screen.Feed("\x1b[1;3");
  // Joined, the two parts read 1;32;40: green 2 plus 8 for bold gives 10. G falls in column 3,
  // after A and B.
  screen.Feed("2;40mG");
  EXPECT_EQ(screen.Foreground(1, 3), 10);
}

TEST(CallerScreen, FindSinceAMarkSeesOnlyNewDrawing) {
  CallerScreen screen;
  screen.Feed("\x1b[2;1fYour choice: ");
  // The mark splits what has been drawn so far from what comes later; a search from it must pass
  // over the text that is already standing.
  const auto mark = screen.Mark();
  EXPECT_TRUE(screen.Contains("Your choice"));
  EXPECT_FALSE(screen.Find("Your choice", mark));
  // The prompt takes 13 cells, so column 14 is the cell right after it.
  screen.Feed("\x1b[2;14f1");  // an echo next to the old prompt does not make it new
  EXPECT_FALSE(screen.Find("Your choice", mark));
  EXPECT_TRUE(screen.Find("1", mark));
  // Drawing the same text in the same place again does count as new, which is how a script can
  // answer a repeated prompt.
  screen.Feed("\x1b[2;1fYour choice: ");
  EXPECT_EQ(screen.Find("Your choice", mark), (support::Position{2, 1}));
}

// --- the call harness ---------------------------------------------------------------------

TEST(PlayFolder, DoorSysLinesStandWhereTheReaderLooksForThem) {
  support::DoorSys d = support::DoorSys::Local();
  d.user_name = "Ann Lee";
  d.security_level = 99;
  d.time_limit = 45;
  d.graphics = "NG";
  d.logon_time = "23:58";
  d.user_comment = "note";
  d.messages_left = 7;
  // With a bare line feed as the ending, splitting at it must leave no carriage return in any
  // line.
  d.line_end = "\n";
  std::vector<std::string> lines;
  std::string text = support::DoorSysText(d);
  // Each piece is taken up to its line feed, so a last line without one would not be counted and
  // the total of 52 would fail.
  for (std::size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1) {
    lines.push_back(text.substr(at, end - at));
  }
  // This must be an ASSERT: the loop below indexes into the lines and would read past the end of a
  // shorter list.
  ASSERT_EQ(lines.size(), 52u);
  EXPECT_EQ(text.find('\r'), std::string::npos);
  // Line numbers count from 1, as in the file itself, hence the `line - 1` when they are looked
  // up.
  const std::pair<int, std::string> expected[] = {{1, "COM0:"}, {10, "Ann Lee"}, {15, "99"},
                                                  {19, "45"},   {20, "NG"},      {44, "23:58"},
                                                  {50, "note"}, {52, "7"}};
  for (const auto& [line, value] : expected) EXPECT_EQ(lines[line - 1], value) << line;
}

// A tiny door written straight on the platform: asks the terminal for ANSI, then the same
// question twice, and ends when the caller hangs up.
int TinyDoor(std::string& ansi_reply, bool& typed_ahead, std::string& names) {
  platform::Platform& io = door::kit.io;
  auto read_line = [&] {
    std::string line;
    for (;;) {
      // The wait may also end at its deadline with nothing to read; the loop then simply waits
      // again and keeps what it has of the line.
      io.waiter->WaitForInput(180);
      // The hang-up is checked before the bytes, so a caller who is gone ends the door even if
      // input is still unread. The tests expect this 3 as the result of Run.
      if (io.line->CarrierLost()) throw door::CallEnded{3};
      while (io.line->ByteWaiting()) {
        char c = static_cast<char>(io.line->ReadByte());
        // Stops at the carriage return and leaves any bytes after it for the next read_line.
        if (c == '\r') return line;
        line += c;
      }
    }
  };
  io.line->Open();
  io.line->Send("\x1b[6n");
  // Gives the terminal two seconds to answer. A sleep is not cut short by input, so the full time
  // passes even if the reply comes at once.
  io.waiter->Sleep(2);
  while (io.line->ByteWaiting()) ansi_reply += static_cast<char>(io.line->ReadByte());
  io.line->Send("\x0cYour name? ");
  names = read_line();
  io.line->Send("\r\nHello " + names);
  io.waiter->Sleep(5);  // the old prompt still stands meanwhile
  // A byte waiting here means that the script answered the old prompt a second time, before the
  // door asked again.
  typed_ahead = io.line->ByteWaiting();
  io.line->Send("\r\nYour name? ");
  names += "," + read_line();
  io.line->Send("\r\nBye");
  // Normally left by the exception at the hang-up; the return below is reached only if the caller
  // sends one more line.
  read_line();
  return 0;
}

TEST(SimCall, ScriptAnswersTheScreenInOrderAndHangsUp) {
  support::SimCall call;
  // Making the call moves the process into its folder, so plain file names such as DOOR.SYS below
  // refer to that folder.
  EXPECT_EQ(std::filesystem::current_path(), call.folder.path());
  call.folder.WriteCall();
  EXPECT_TRUE(std::filesystem::exists("DOOR.SYS"));
  const std::string door_sys = call.folder.ReadFile("DOOR.SYS");
  EXPECT_EQ(std::count(door_sys.begin(), door_sys.end(), '\n'), 52);
  EXPECT_EQ(door_sys.substr(0, 7), "COM1:\r\n");
  std::string reply, names;
  // Starts as true, so that the check further down passes only if the door has really set it to
  // false.
  bool typed_ahead = true;
  // The two steps wait for the same text, so the second must fire on the prompt's second drawing
  // and not on the first, which is still on the screen.
  call.When("Your name? ", "Bob\r").When("Your name? ", "Ann\r").HangUpWhen("Bye");
  int code = call.Run([&] { TinyDoor(reply, typed_ahead, names); });
  EXPECT_EQ(code, 3);
  EXPECT_EQ(reply, "\x1b[1;1R");
  EXPECT_FALSE(typed_ahead) << "the second step fired on the first prompt";
  EXPECT_EQ(names, "Bob,Ann");
  EXPECT_TRUE(call.ScriptDone());
  // The form feed puts the first prompt on row 1, and each of the three line breaks moves down one
  // row: greeting 2, second prompt 3, Bye 4.
  EXPECT_EQ(call.caller.Find("Bye"), (support::Position{4, 1}));
  // The door's own sleeps make 2 + 5 = 7 seconds; the script's answers may add less than one more.
  EXPECT_GE(call.Elapsed(), 7.0);
  EXPECT_LT(call.Elapsed(), 8.0);
}

TEST(SimCall, PlainTerminalSendsNoReply) {
  support::SimCall call;
  call.caller.answers_ansi = false;
  std::string reply, names;
  bool typed_ahead = false;
  // Times count from the start of the call. The x at 10 answers the first question, the door then
  // sleeps until 15, and the y at 20 answers the second.
  call.AtTime(10, "x\r").AtTime(20, "y\r").HangUpAt(30);
  EXPECT_EQ(call.Run([&] { TinyDoor(reply, typed_ahead, names); }), 3);
  EXPECT_EQ(reply, "");
  EXPECT_EQ(names, "x,y");
  // Exact equality holds because the waiter jumps straight to the time of the hang-up.
  EXPECT_EQ(call.Elapsed(), 30.0);
}

void RunAwayCall() {
  support::SimCall call;
  // Three waits of 180 seconds reach 540; the fourth would pass 600 and run into the limit.
  call.time_limit = 600;
  // The door draws nothing, so this step stays open, and its text must turn up in the failure.
  call.When("never shown", "x");
  call.Run([] {
    door::kit.io.line->Open();
    for (;;) door::kit.io.waiter->WaitForInput(180);
  });
}

TEST(SimCall, RunawayCallIsAFailureNotAHang) {
  // Passes if the call reports exactly one non-fatal failure whose message contains this text, so
  // the report has to name the step that was still waiting.
  EXPECT_NONFATAL_FAILURE(RunAwayCall(), "never shown");
}

}  // namespace
