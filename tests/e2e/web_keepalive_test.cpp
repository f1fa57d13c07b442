// A web player's quiet call on the real server: the page is pinged at the configured
// interval (so that a proxy in front keeps the WebSocket open while the caller reads), and
// the call goes on after the pongs. The page answers pings as a browser does.
#include <gtest/gtest.h>

#include <string>

#include "support/server_process.h"
#include "support/web_player.h"

namespace {

TEST(WebKeepAlive, AQuietCallIsPingedAtTheIntervalAndGoesOn) {
  support::ServerProcess server("telnet = off\nweb = 127.0.0.1:0\nweb_ping_seconds = 1\n");
  const int port = server.Port("web");
  ASSERT_NE(port, 0) << server.log();
  support::WebPlayer page(port);
  ASSERT_TRUE(page.WaitFor("Your name: ", 10)) << page.received;
  const int before = page.pings;
  page.RunFor(3.5);
  EXPECT_GE(page.pings - before, 3);
  EXPECT_LE(page.pings - before, 4);
  EXPECT_FALSE(page.ended);
  page.Type("NEW\r");
  EXPECT_TRUE(page.WaitFor("Choose your name", 10)) << page.received;
}

}  // namespace
