// The sysop's keyboard on a real terminal, as the kit's check points rely on it: a key that
// is read and decoded outside a wait still counts as news (a new wake-up), so the next check
// point looks at it; reading and finding nothing is no news.
#include "platform/real/terminal_keyboard.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <string_view>

#include "platform/real/pty_master.h"
#include "platform/real/real_clock.h"

namespace {

using platform::real::TerminalKeyboard;
using platform::real::WakeUps;

TEST(TerminalKeyboard, AKeyDecodedOutsideAWaitIsNewsOnlyOnce) {
  platform::real::PtyMaster pty = platform::real::OpenPtyMaster();
  const int slave = open(pty.slave_name.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(slave, 0);
  {
    TerminalKeyboard keyboard(slave);
    keyboard.Open();
    const std::uint64_t before_nothing = WakeUps();
    keyboard.Pump();
    EXPECT_EQ(WakeUps(), before_nothing) << "nothing was typed";

    constexpr std::string_view kF8 = "\x1b[19~";
    ASSERT_EQ(write(pty.master, kF8.data(), kF8.size()), static_cast<ssize_t>(kF8.size()));
    struct pollfd readable = {slave, POLLIN, 0};
    ASSERT_EQ(poll(&readable, 1, 5000), 1);
    const std::uint64_t before_key = WakeUps();
    keyboard.Pump();
    ASSERT_TRUE(keyboard.KeyReady());
    EXPECT_GT(WakeUps(), before_key) << "the key decoded here must move the epoch on";

    const std::uint64_t after_key = WakeUps();
    keyboard.Pump();  // the same key, still waiting to be taken
    EXPECT_EQ(WakeUps(), after_key);
  }
  close(slave);
  close(pty.master);
}

}  // namespace
