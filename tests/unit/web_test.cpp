// The web listener's pure parts: the page's keys made a PC terminal's, the top-ten page's
// escaping and characters, and the web settings of the configuration.
#include <gtest/gtest.h>

#include <string>

#include "server/config.h"
#include "server/web_keys.h"
#include "server/web_page.h"

namespace {

TEST(WebKeys, ThePagesKeysBecomeWhatAPcTerminalSends) {
  const struct {
    std::string page;
    std::string pc;
  } cases[] = {
      {"\r", "\r"},    // ENTER stays CR
      {"\x7f", "\b"},  // Backspace
      {"ab\x7f\x7f"
       "c",
       "ab\b\bc"},
      {"\x1bOA\x1bOB\x1bOC\x1bOD", "\x1b[A\x1b[B\x1b[C\x1b[D"},  // application cursor keys
      {"\x1bOH\x1bOF", "\x1b[H\x1b[F"},                          // Home, End
      {"\x1b[A\x1b[3~", "\x1b[A\x1b[3~"},  // normal cursor keys and Delete pass
      {"\x1bOP", "\x1bOP"},                // F1 is no cursor key
      {"\x1bO", "\x1bO"},                  // cut short: left as it is
      {"\x1b[12;40R", "\x1b[12;40R"},      // the cursor-position reply
      {"caf\xc3\xa9", "caf\xc3\xa9"},      // UTF-8 is made CP437 later
  };
  for (const auto& c : cases) EXPECT_EQ(server::PageKeysToPc(c.page), c.pc) << c.page;
}

TEST(WebPages, TheTopTenIsEscapedTranslatedAndFreeOfControlBytes) {
  const std::string html = server::TopTenHtml(
      "Board <&>", "1. Jane \"The <Hammer>\" & Co \xB3 99\r\n\x1b[31m2. Bo\x07 O'Neil \xDB\n");
  EXPECT_NE(html.find("Brawlton top ten at Board &lt;&amp;&gt;"), std::string::npos);
  EXPECT_NE(html.find("1. Jane &quot;The &lt;Hammer&gt;&quot; &amp; Co \u2502 99\n"
                      "[31m2. Bo O&#39;Neil \u2588\n"),
            std::string::npos)
      << html;
  for (char c : html) EXPECT_FALSE(c == '\x1b' || c == '\x07' || c == '\r');
  EXPECT_NE(server::TopTenHtml("B", "").find("No match has been won here yet."), std::string::npos);
}

TEST(WebPages, TheTerminalPageNamesTheOtherWaysInThatAreOn) {
  server::ServerConfig config;
  config.ssh = {true, "0.0.0.0", 2200};
  const std::string page = server::TerminalPageHtml(config);
  EXPECT_NE(page.find("telnet <span class=\"host\">this server</span> 2323"), std::string::npos);
  EXPECT_NE(page.find("ssh -p 2200 "), std::string::npos);
  config.telnet.enabled = config.ssh.enabled = false;
  EXPECT_EQ(server::TerminalPageHtml(config).find("telnet"), std::string::npos);
  ASSERT_TRUE(server::FindWebFile("/xterm.js").has_value());
  EXPECT_NE(server::FindWebFile("/xterm.js")->body.find("Terminal"), std::string::npos);
  EXPECT_FALSE(server::FindWebFile("/../server.cfg").has_value());
}

TEST(WebConfig, TheWebListenerIsOffUntilSetAndTakesAListOfOrigins) {
  EXPECT_FALSE(server::ParseServerConfig("").config->web.enabled);
  const auto on = server::ParseServerConfig(
      "web = 0.0.0.0:8000\nweb_origins = https://board.example, http://bbs.example:8080\n");
  ASSERT_TRUE(on.config) << on.error;
  EXPECT_EQ(on.config->web, (server::ListenAddress{true, "0.0.0.0", 8000}));
  EXPECT_EQ(on.config->web_origins,
            (std::vector<std::string>{"https://board.example", "http://bbs.example:8080"}));
  EXPECT_EQ(server::ParseServerConfig("web = on").config->web,
            (server::ListenAddress{true, "127.0.0.1", 8080}));
  EXPECT_FALSE(server::ParseServerConfig("web = 127.0.0.1:99999").config);
}

}  // namespace
