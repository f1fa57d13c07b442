// The call's last bytes on the real program: a BBS that relays the door's line stops reading
// the moment the door exits (as WWIV's relay does), so the door must not exit before its far
// end has taken what it wrote: a relay that reads slowly from the farewell on and stops at the
// exit gets the closing text whole, on a pseudo-terminal and on a socket. A far end that reads
// nothing any more holds the exit about a second, no longer.
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

#include <chrono>
#include <string>
#include <thread>

#include "door/vantry/kit.h"
#include "support/caller_script.h"
#include "support/play_folder.h"
#include "support/program_call.h"
#include "support/side_by_side.h"

namespace {

using support::PlayFolder;
using Clock = std::chrono::steady_clock;

// A caller with one minute left: the first time check, 30 seconds in, ends the call with the
// farewell ("Please wait while The Test Board reloads.").
void WriteShortCall(const PlayFolder& folder) {
  support::DoorSys door_sys;
  door_sys.time_limit = 1;
  folder.WriteCall(door_sys);
}

double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// The door's line a UNIX stream socket on its standard input and output, as a BBS's relay
// hands it over.
support::SocketOptions UnixSocketLine() {
  support::SocketOptions options;
  options.args = {support::kConfigName};
  options.unix_socket = true;
  return options;
}

// Bytes waiting unread at the relay's end.
int Unread(int fd) {
  int waiting = 0;
  return ioctl(fd, FIONREAD, &waiting) == 0 ? waiting : -1;
}

// The relay of one call, over a socket or a pseudo-terminal.
void ExpectTheClosingTextWhole(bool socket) {
  PlayFolder folder;
  WriteShortCall(folder);
  std::unique_ptr<support::ProgramCall> call;
  if (socket) {
    call = std::make_unique<support::ProgramCall>(folder.path(), UnixSocketLine());
  } else {
    call = std::make_unique<support::ProgramCall>(
        folder.path(), support::PtyOptions{.args = {support::kConfigName}});
  }
  ASSERT_TRUE(call->WaitFor(support::prompt::kMusic, 10)) << call->screen().Dump();
  // From here (the time check's end of the call comes 30 seconds in, in one burst) the relay
  // takes 64 bytes every 10 ms, and looks for the door's exit before each read: once it has
  // ended, nothing more is read.
  const int end = call->child().end();
  std::string tail;
  for (int i = 0; i < 6000 && !call->child().TryReap(); ++i) {
    char bytes[64];
    const ssize_t got = read(end, bytes, sizeof bytes);
    if (got > 0) tail.append(bytes, static_cast<std::size_t>(got));
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(call->child().status(), door::kExitNormal);
  EXPECT_EQ(Unread(end), 0) << "left unread at the exit; read after the farewell: " << tail;
  EXPECT_NE((call->received() + tail).find("reloads."), std::string::npos) << tail;
}

// The far end stops reading before the farewell: the door waits for it about a second (its
// send queue never empties), then exits as it always did.
void ExpectTheExitHeldAboutASecond() {
  PlayFolder folder;
  WriteShortCall(folder);
  support::ProgramCall call(folder.path(), UnixSocketLine());
  ASSERT_TRUE(call.WaitFor(support::prompt::kMusic, 10)) << call.screen().Dump();
  // Looked at, never read: the farewell stands in the socket when the door is done writing.
  const int end = call.child().end();
  std::string peeked;
  for (int i = 0; i < 6000 && peeked.find("reloads.") == std::string::npos; ++i) {
    char bytes[65536];
    const ssize_t got = recv(end, bytes, sizeof bytes, MSG_PEEK | MSG_DONTWAIT);
    if (got > 0) peeked.assign(bytes, static_cast<std::size_t>(got));
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_NE(peeked.find("reloads."), std::string::npos);
  const auto written = Clock::now();
  while (SecondsSince(written) < 5 && !call.child().TryReap()) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  const double held = SecondsSince(written);
  EXPECT_EQ(call.child().status(), door::kExitNormal);
  EXPECT_GT(held, 0.8);
  EXPECT_LT(held, 1.6);
}

// The three calls side by side, since each waits out the real 30 seconds to its time check.
TEST(LastBytes, ARelayGetsTheClosingTextWholeAndAFarEndThatReadsNothingHoldsTheExitASecond) {
  support::SideBySide({
      [] {
        SCOPED_TRACE("a relay of a pseudo-terminal");
        ExpectTheClosingTextWhole(false);
      },
      [] {
        SCOPED_TRACE("a relay of a socket");
        ExpectTheClosingTextWhole(true);
      },
      [] {
        SCOPED_TRACE("a far end that reads nothing");
        ExpectTheExitHeldAboutASecond();
      },
  });
}

}  // namespace
