// The web listener's pure parts: the page's keys made a PC terminal's, the pages of text (the
// top ten in its colours, who is on, the help file) and their escaping, and the web settings
// of the configuration.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "door/vantry/topten.h"
#include "server/ansi_html.h"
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
  EXPECT_NE(html.find("<h1>Brawlton top ten at Board &lt;&amp;&gt;</h1>"), std::string::npos);
  EXPECT_NE(html.find("1. Jane &quot;The &lt;Hammer&gt;&quot; &amp; Co \u2502 99\n"
                      "<span class=\"f4 b0\">2. Bo O&#39;Neil \u2588</span>\n"),
            std::string::npos)
      << html;
  for (char c : html) EXPECT_FALSE(c == '\x1b' || c == '\x07' || c == '\r');
  EXPECT_NE(server::TopTenHtml("B", "").find("No match has been won here yet."), std::string::npos);
}

// The kit's colour and cursor-forward codes, and whatever else a file may hold.
TEST(WebPages, AnsiTextBecomesSpansOfThePcColoursAndBlanks) {
  const struct {
    std::string ansi;
    std::string html;
  } cases[] = {
      {"plain", "plain"},
      {"\x1b[1;31;40mred", "<span class=\"f12 b0\">red</span>"},
      {"\x1b[0;34;47mx\x1b[1my\x1b[22mz\x1b[0mw",
       "<span class=\"f1 b7\">x</span><span class=\"f9 b7\">y</span><span class=\"f1 b7\">z</span>"
       "w"},
      {"\x1b[1;36mA\x1b[mB", "<span class=\"f11 b0\">A</span>B"},
      {"a\x1b[3Cb", "a   b"},
      {"a\x1b[Cb\x1b[0Cc", "a b c"},
      {"\x1b[1;33m\x1b[2Cx", "<span class=\"f14 b0\">  x</span>"},
      {"\x1b[99999999999C|", std::string(79, ' ') + "|"},  // no further than the last column
      {"abc\x1b[-5Cd", "abcd"},                            // not a count: no move
      {"\x1b[2J\x1b[H\x1b[?25l\x1b[5mx\x1b]0;title\x07", "x0;title"},
      {"<b onload='x'>&amp;", "&lt;b onload=&#39;x&#39;&gt;&amp;amp;"},
      {"\x1b[31mred\r\nnext",
       "<span class=\"f4 b0\">red</span>\n<span class=\"f4 b0\">next</span>"},
      {"cut \x1b[1;3", "cut "},
      {"\x1b[3\n1m", "\n1m"},
      {"\xC9\xCD\xBB", "\u2554\u2550\u2557"},
  };
  for (const auto& c : cases) EXPECT_EQ(server::AnsiToHtml(c.ansi), c.html) << c.ansi;
}

// The coloured list file as the game writes it: each line in its colours, the ranks and the
// scores in the columns a terminal shows them in.
TEST(WebPages, TheColouredTopTenShowsItsColoursInItsColumns) {
  door::TopTenData data;
  data.list_name = "BRT1.BLT";
  data.entries[0] = {3500, "Jane <Doe>"};
  data.entries[1] = {1000, "Bo"};
  const door::TopTenFiles files = door::RenderTopTen(data, "Brawlton", {2027, 1, 2}, {9, 41, 0, 0});
  const std::string html = server::AnsiToHtml(files.coloured);
  std::vector<std::string> lines;
  for (std::size_t start = 0; start < html.size();) {
    const std::size_t end = html.find('\n', start);
    lines.push_back(html.substr(start, end - start));
    start = end == std::string::npos ? html.size() : end + 1;
  }
  ASSERT_EQ(lines.size(), 14u) << html;
  // The text of a line as the page shows it, and the one colour class of its characters.
  const auto shown = [](const std::string& line) {
    std::string text;
    for (std::size_t i = 0; i < line.size(); ++i) {
      if (line[i] == '<') {
        i = line.find('>', i);
      } else if (line.compare(i, 4, "&lt;") == 0 || line.compare(i, 4, "&gt;") == 0) {
        text += line[i + 1] == 'l' ? '<' : '>';
        i += 3;
      } else {
        text += line[i];
      }
    }
    return text;
  };
  const struct {
    int line;
    std::string colour;
    std::string text_at;  // text that begins at `column` (1-based)
    std::size_t column;
  } cases[] = {
      {1, "f15 b0", "Brawlton Top Ten Scores", 29},
      {2, "f10 b0", "Last updated on 01-02-2027 at 09:41", 23},
      {3, "f14 b0", "\u2550\u2550\u2550", 1},
      {4, "f12 b0", " 1. Jane <Doe>", 12},
      {4, "f12 b0", "3500", 61},
      {5, "f11 b0", " 2. Bo", 12},
      {13, "f11 b0", " 10. NO NAME", 11},
      {14, "f14 b0", "\u2550", 1},
  };
  for (const auto& c : cases) {
    const std::string& line = lines[static_cast<std::size_t>(c.line - 1)];
    EXPECT_NE(line.find("<span class=\"" + c.colour + "\">"), std::string::npos) << line;
    // Columns count characters: the rule's are three bytes each in UTF-8.
    const std::string text = shown(line);
    std::size_t column = 1;
    std::size_t at = 0;
    while (column < c.column && at < text.size()) {
      at += (static_cast<unsigned char>(text[at]) & 0xE0) == 0xE0 ? 3 : 1;
      ++column;
    }
    EXPECT_EQ(text.compare(at, c.text_at.size(), c.text_at), 0)
        << "line " << c.line << ": [" << text << "]";
  }
}

TEST(WebPages, WhoListsTheCallsWithoutAddressesAndHelpIsText) {
  const std::vector<server::CallRow> rows = {{1, "Jane <Doe>", "telnet", 1000, 1000},
                                             {2, "Bo", "web", 1000, 1900}};
  const std::string who = server::WhoHtml("Board", rows, 2000);
  EXPECT_NE(who.find("<tr><td>1</td><td>Jane &lt;Doe&gt;</td><td>telnet</td><td>" +
                     server::SinceText(1000) + "</td><td>16:40</td></tr>"),
            std::string::npos)
      << who;
  EXPECT_NE(who.find("<td>web</td><td>" + server::SinceText(1000) + "</td><td>1:40</td>"),
            std::string::npos);
  EXPECT_NE(server::WhoHtml("Board", {}, 0).find("Nobody is on."), std::string::npos);
  const std::string help = server::HelpHtml("Board", "HOLDS\r\n  \x1b[1;33m1\x1b[0m <Arm>\r\n");
  EXPECT_NE(help.find("<pre class=\"help\">HOLDS\n  <span class=\"f14 b0\">1</span> &lt;Arm&gt;\n"),
            std::string::npos)
      << help;
  // Every page links to the others.
  for (const std::string& page : {who, help, server::TopTenHtml("B", "x"),
                                  server::TerminalPageHtml(server::ServerConfig{})}) {
    int links = 0;
    for (const char* path : {"\"/\"", "\"/top\"", "\"/who\"", "\"/help\""}) {
      links += page.find(std::string("<a href=") + path) != std::string::npos;
    }
    EXPECT_EQ(links, 3) << page;
  }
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
  ASSERT_TRUE(server::FindWebFile("/favicon.ico").has_value());
  EXPECT_EQ(server::FindWebFile("/favicon.ico")->content_type, "image/svg+xml");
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
