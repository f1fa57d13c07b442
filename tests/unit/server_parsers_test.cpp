// The server's parsers of outside bytes and its settings: the configuration file, the login
// screen's line editing and steps, the rlogin handshake with the linked boards' user names,
// and the UTF-8 translation of the caller's line.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "server/charset.h"
#include "server/config.h"
#include "server/forwarded.h"
#include "server/line_editor.h"
#include "server/login_screen.h"
#include "server/rlogin_handshake.h"

namespace {

using namespace std::string_literals;

TEST(ServerConfig, DefaultsSettingsAndErrors) {
  const auto empty = server::ParseServerConfig("");
  ASSERT_TRUE(empty.config.has_value());
  EXPECT_EQ(*empty.config, server::ServerConfig{});
  EXPECT_TRUE(empty.config->telnet.enabled);
  EXPECT_FALSE(empty.config->ssh.enabled);
  EXPECT_FALSE(empty.config->rlogin.enabled);

  const auto set = server::ParseServerConfig(
      "# a comment\r\n"
      "telnet = off\n"
      "ssh = on   # the default address\n"
      "rlogin = [::1]:1513\n"
      "rlogin_allow = 10.0.0.1, 10.0.0.2\n"
      "trusted_proxies = 127.0.0.1 ::1\n"
      "nodes = 4\n"
      "password_threads = 2\n"
      "max_logins_per_address = 3\n"
      "max_calls_per_address = 2\n"
      "registrations_per_hour = 1\n"
      "sysop_name = Sam Q Sysop\n"
      "bbs_name = The Ring\n");
  ASSERT_TRUE(set.config.has_value()) << set.error;
  EXPECT_FALSE(set.config->telnet.enabled);
  EXPECT_EQ(set.config->ssh, (server::ListenAddress{true, "127.0.0.1", 2222}));
  EXPECT_EQ(set.config->rlogin, (server::ListenAddress{true, "::1", 1513}));
  EXPECT_EQ(set.config->rlogin_allow, (std::vector<std::string>{"10.0.0.1", "10.0.0.2"}));
  EXPECT_EQ(set.config->trusted_proxies, (std::vector<std::string>{"127.0.0.1", "::1"}));
  EXPECT_EQ(set.config->nodes, 4);
  EXPECT_EQ(set.config->password_threads, 2);
  EXPECT_EQ(set.config->max_logins_per_address, 3);
  EXPECT_EQ(set.config->max_calls_per_address, 2);
  EXPECT_EQ(set.config->registrations_per_hour, 1);
  EXPECT_EQ(set.config->sysop_first, "Sam");
  EXPECT_EQ(set.config->sysop_last, "Q Sysop");
  EXPECT_EQ(set.config->bbs_name, "The Ring");

  struct Bad {
    std::string text;
    std::string error;
  };
  const Bad bad[] = {
      {"nodes 4", "line 1: expected key = value"},
      {"\nnodes = 0", "line 2: bad setting of nodes"},
      {"nodes = 4x", "line 1: bad setting of nodes"},
      {"telnet = 127.0.0.1:70000", "line 1: bad setting of telnet"},
      {"telnet = 127.0.0.1:", "line 1: bad setting of telnet"},
      {"ssh = [::1]2222", "line 1: bad setting of ssh"},
      {"colour = red", "line 1: bad setting of colour"},
      {"password_threads = -1", "line 1: bad setting of password_threads"},
      {"max_calls_per_address = 0", "line 1: bad setting of max_calls_per_address"},
      {"bbs_name = A\x1B[2J", "line 1: bad setting of bbs_name"},
      {"\x01\x02 = 1", "line 1: bad setting of an unknown key"},
  };
  for (const Bad& b : bad) {
    SCOPED_TRACE(b.text);
    const auto result = server::ParseServerConfig(b.text);
    EXPECT_FALSE(result.config.has_value());
    EXPECT_EQ(result.error, b.error);
  }
}

// Every byte typed into one editor: the text kept, the echo, whether the line ended.
struct Edited {
  std::string text;
  std::string echo;
  int ends = 0;
};
Edited Edit(std::string_view bytes, std::size_t length = 8, bool masked = false) {
  server::LineEditor editor(length, masked);
  Edited out;
  for (unsigned char byte : bytes) out.ends += editor.Take(byte, out.echo) ? 1 : 0;
  out.text = editor.text();
  return out;
}

TEST(ServerLineEditor, KeepsPrintableTextWithinItsLengthAndDropsTheRest) {
  EXPECT_EQ(Edit("abc\r").text, "abc");
  EXPECT_EQ(Edit("abc\r").echo, "abc");
  EXPECT_EQ(Edit("abcdefghijk").text, "abcdefgh");  // the field's length
  EXPECT_EQ(Edit("abc\b\x7F"
                 "d")
                .text,
            "ad");
  EXPECT_EQ(Edit("abc\b").echo, "abc\b \b");
  EXPECT_EQ(Edit("\b\b").echo, "");  // nothing to take back
  EXPECT_EQ(Edit("a\x1B[Db\x1BOA"
                 "c")
                .text,
            "abc");  // arrow keys
  EXPECT_EQ(Edit("a\x01\x07\x80\xFF"
                 "b"s)
                .text,
            "ab");
  EXPECT_EQ(Edit("pw", 8, true).echo, "**");
  EXPECT_EQ(Edit("a\r\n").ends, 1);   // CR LF is one ENTER
  EXPECT_EQ(Edit("a\r\0"s).ends, 1);  // and CR NUL
  EXPECT_EQ(Edit("a\n").ends, 1);
  EXPECT_EQ(Edit("\r\r").ends, 2);
}

TEST(ServerLoginScreen, NewPlayerStepsAndReturningPlayer) {
  bool asked_taken = false;
  server::LoginScreen screen("The Board", [&](std::string_view name) {
    asked_taken = true;
    return name == "Taken One";
  });
  EXPECT_NE(screen.Start().find("The Board"), std::string::npos);
  server::LoginScreen::Outcome outcome;
  EXPECT_NE(screen.Feed("NEW\r", outcome).find("Choose your name"), std::string::npos);
  EXPECT_NE(screen.Feed("Taken One\r", outcome).find("That name is taken."), std::string::npos);
  EXPECT_TRUE(asked_taken);
  EXPECT_NE(screen.Feed("X\r", outcome).find("at least 2"), std::string::npos);
  EXPECT_NE(screen.Feed("Jane Doe\r", outcome).find("Choose a password"), std::string::npos);
  EXPECT_NE(screen.Feed("short\r", outcome).find("at least 6"), std::string::npos);
  screen.Feed("secret1\r", outcome);
  EXPECT_NE(screen.Feed("secret2\r", outcome).find("differ"), std::string::npos);
  screen.Feed("secret1\r", outcome);
  EXPECT_EQ(screen.Feed("secret1\r", outcome).find("secret1"), std::string::npos);  // masked
  EXPECT_EQ(outcome.kind, server::LoginScreen::Outcome::Kind::kNone);
  screen.Feed("q\r", outcome);  // neither Y nor N: asked again
  EXPECT_EQ(outcome.kind, server::LoginScreen::Outcome::Kind::kNone);
  screen.Feed("n\rtypeahead", outcome);
  EXPECT_EQ(outcome.kind, server::LoginScreen::Outcome::Kind::kRegister);
  EXPECT_EQ(outcome.name, "Jane Doe");
  EXPECT_EQ(outcome.password, "secret1");
  EXPECT_EQ(outcome.charset, server::Charset::kUtf8);

  EXPECT_NE(screen.Refuse("Wrong name or password.").find("Your name: "), std::string::npos);
  screen.Feed("  jane doe \r", outcome);
  screen.Feed("pw d\r", outcome);
  EXPECT_EQ(outcome.kind, server::LoginScreen::Outcome::Kind::kLogin);
  EXPECT_EQ(outcome.name, "jane doe");
  EXPECT_EQ(outcome.password, "pw d");  // a password is taken as typed
}

// Where the character set is not known the screen is plain ASCII up to the box question; the
// web page's screen has the CP437 frame and never asks. CHARSET logs in to ask again; the
// question after a login gives its own outcome.
TEST(ServerLoginScreen, TheBoxQuestionOnlyWhereTheCharacterSetIsAsked) {
  using Kind = server::LoginScreen::Outcome::Kind;
  const auto ascii = [](const std::string& bytes) {
    return std::all_of(bytes.begin(), bytes.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  };
  server::LoginScreen asked(
      "Board", [](std::string_view) { return false; }, true);
  const std::string start = asked.Start();
  EXPECT_TRUE(ascii(start)) << start;
  EXPECT_NE(start.find("CHARSET"), std::string::npos);
  server::LoginScreen::Outcome outcome;
  asked.Feed("charset\rJane Doe\rsecret1\r", outcome);
  EXPECT_EQ(outcome.kind, Kind::kLogin);
  EXPECT_EQ(outcome.name, "Jane Doe");
  EXPECT_TRUE(outcome.choose_charset);
  const std::string question = asked.AskCharset();
  EXPECT_NE(question.find("(Y/N)? "), std::string::npos);
  asked.Feed("x\r", outcome);  // neither: asked again
  EXPECT_EQ(outcome.kind, Kind::kNone);
  asked.Feed("n\r", outcome);
  EXPECT_EQ(outcome.kind, Kind::kCharsetChosen);
  EXPECT_EQ(outcome.charset, server::Charset::kUtf8);

  server::LoginScreen web(
      "Board", [](std::string_view) { return false; }, false);
  const std::string page = web.Start();
  EXPECT_NE(page.find('\xC9'), std::string::npos);
  EXPECT_EQ(page.find("CHARSET"), std::string::npos);
  EXPECT_NE(web.Feed("charset\r", outcome).find("Password: "), std::string::npos);  // a name
  web.Feed("secret1\r", outcome);
  EXPECT_EQ(outcome.kind, Kind::kLogin);
  EXPECT_FALSE(outcome.choose_charset);
  web.Refuse("Wrong name or password.");
  const std::string registration = web.Feed("new\rNora\rsecret1\rsecret1\r", outcome);
  EXPECT_EQ(registration.find("(Y/N)"), std::string::npos);
  EXPECT_EQ(outcome.kind, Kind::kRegister);
  EXPECT_EQ(outcome.charset, server::Charset::kCp437);
}

// Every way a terminal ends a line ends exactly one field of the login, in one packet or
// byte by byte: a CR LF's LF is not the end of the next field (it once was, which made an
// empty password of every CR LF login and "differ" of every registration).
TEST(ServerLoginScreen, EveryLineEndEndsOneFieldAcrossFields) {
  using Kind = server::LoginScreen::Outcome::Kind;
  for (const std::string& end : {"\r"s, "\r\n"s, "\r\0"s, "\n"s}) {
    for (const bool byte_by_byte : {false, true}) {
      SCOPED_TRACE(testing::PrintToString(end) + (byte_by_byte ? " byte by byte" : ""));
      const auto feed = [&](server::LoginScreen& screen, const std::string& typed) {
        server::LoginScreen::Outcome outcome;
        if (!byte_by_byte) {
          screen.Feed(typed, outcome);
          return outcome;
        }
        for (char byte : typed) {
          screen.Feed(std::string(1, byte), outcome);
          if (outcome.kind != Kind::kNone) break;
        }
        return outcome;
      };
      server::LoginScreen login("Board", [](std::string_view) { return false; });
      login.Start();
      auto outcome = feed(login, "Jane Doe" + end + "secret1" + end);
      EXPECT_EQ(outcome.kind, Kind::kLogin);
      EXPECT_EQ(outcome.name, "Jane Doe");
      EXPECT_EQ(outcome.password, "secret1");
      // After a refused login, the next try ends its fields the same way.
      login.Refuse("Wrong name or password.");
      outcome = feed(login, "Jane Doe" + end + "secret2" + end);
      EXPECT_EQ(outcome.password, "secret2");

      server::LoginScreen registration("Board", [](std::string_view) { return false; });
      registration.Start();
      outcome = feed(registration,
                     "new" + end + "Nora" + end + "secret1" + end + "secret1" + end + "N" + end);
      EXPECT_EQ(outcome.kind, Kind::kRegister);
      EXPECT_EQ(outcome.name, "Nora");
      EXPECT_EQ(outcome.password, "secret1");
      EXPECT_EQ(outcome.charset, server::Charset::kUtf8);
    }
  }
}

// One password rule: what registration refuses (with its reason) is what no login can match;
// nothing is cut or dropped to fit.
TEST(ServerPasswordRule, RefusedWithTheReasonAtRegistrationNeverCut) {
  const std::string longest(server::kMaxPasswordLength, 'p');
  for (const auto& [password, problem] : std::vector<std::pair<std::string, std::string>>{
           {"secret1", ""},
           {"with blanks & ~signs", ""},
           {longest, ""},
           {longest + "p", "at most 64"},
           {"short", "at least 6"},
           {"p\xC3\xA4sw\xC3\xB6rd", "plain ASCII"},  // UTF-8
           {"p\x84sw\x94rd", "plain ASCII"},          // CP437
           {"tab\there", "plain ASCII"}}) {
    SCOPED_TRACE(testing::PrintToString(password));
    const std::string found = server::PasswordProblem(password);
    if (problem.empty()) {
      EXPECT_EQ(found, "");
    } else {
      EXPECT_NE(found.find(problem), std::string::npos) << found;
    }
    if (password.find('\t') != std::string::npos) continue;  // the editor drops control bytes
    // Typed at the registration, the password is refused with the same reason, not changed.
    server::LoginScreen screen("Board", [](std::string_view) { return false; });
    screen.Start();
    server::LoginScreen::Outcome outcome;
    screen.Feed("new\rNora\r", outcome);
    const std::string shown = screen.Feed(password + "\r", outcome);
    EXPECT_EQ(shown.find("once more") != std::string::npos, problem.empty()) << shown;
    if (!problem.empty()) {
      EXPECT_NE(shown.find(found), std::string::npos) << shown;
    }
    // At a login the password goes to the check as it was typed (one byte past the rule's
    // length at most), for the rule to refuse.
    server::LoginScreen login("Board", [](std::string_view) { return false; });
    login.Start();
    login.Feed("Nora\r", outcome);
    login.Feed(password + "\r", outcome);
    EXPECT_EQ(outcome.password, password.substr(0, server::kMaxPasswordLength + 1));
  }
}

// The client address a proxy's headers give: the last entry (the one the proxy added), a plain
// address only, Forwarded before X-Forwarded-For.
TEST(ServerForwarded, TheLastEntryAPlainAddressOnly) {
  using Lines = std::vector<std::string>;
  struct Case {
    Lines forwarded;
    Lines x_forwarded_for;
    std::optional<std::string> address;
  };
  const Case cases[] = {
      {{}, {"203.0.113.5"}, "203.0.113.5"},
      {{}, {"10.0.0.1, 203.0.113.5"}, "203.0.113.5"},       // the client's own claim comes first
      {{}, {"10.0.0.1", "198.51.100.7 "}, "198.51.100.7"},  // two lines: the last
      {{}, {"2001:db8::1"}, "2001:db8::1"},
      {{}, {"::ffff:192.0.2.9"}, "192.0.2.9"},
      {{"for=192.0.2.60;proto=https;by=203.0.113.43"}, {}, "192.0.2.60"},
      {{"for=10.0.0.1, For=\"[2001:db8:cafe::17]:4711\""}, {}, "2001:db8:cafe::17"},
      {{"proto=https; for=198.51.100.3:8443"}, {"203.0.113.5"}, "198.51.100.3"},
      {{"for=unknown"}, {"203.0.113.5"}, std::nullopt},  // Forwarded is there: it decides
      {{"for=_hidden"}, {}, std::nullopt},
      {{"by=203.0.113.43"}, {}, std::nullopt},
      {{}, {"203.0.113.5, evil.example"}, std::nullopt},
      {{}, {"203.0.113.5\" from 10.0.0.1"}, std::nullopt},
      {{}, {"999.1.1.1"}, std::nullopt},
      {{}, {""}, std::nullopt},
      {{}, {}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.forwarded) + " " +
                 testing::PrintToString(c.x_forwarded_for));
    EXPECT_EQ(server::ForwardedAddress(c.forwarded, c.x_forwarded_for), c.address);
  }
}

TEST(ServerRlogin, HandshakeInPiecesAndTheBoardsUserNames) {
  server::RloginHandshake handshake;
  std::string rest;
  EXPECT_EQ(handshake.Take("\0pass"s, rest), server::RloginHandshake::State::kReading);
  EXPECT_EQ(handshake.Take("\0[TBB]Jane Doe\0ansi-bbs/"s, rest),
            server::RloginHandshake::State::kReading);
  EXPECT_EQ(handshake.Take("38400\0Yes"s, rest), server::RloginHandshake::State::kDone);
  EXPECT_EQ(rest, "Yes");
  EXPECT_EQ(handshake.client_user(), "pass");
  EXPECT_EQ(handshake.server_user(), "[TBB]Jane Doe");
  EXPECT_EQ(handshake.terminal(), "ansi-bbs/38400");
  const auto linked = server::LinkedCallerOf(handshake);
  ASSERT_TRUE(linked.has_value());
  EXPECT_EQ(linked->board, "TBB");
  EXPECT_EQ(linked->caller, "Jane Doe");

  server::RloginHandshake no_nul;
  EXPECT_EQ(no_nul.Take("x", rest), server::RloginHandshake::State::kRefused);
  server::RloginHandshake too_long;
  EXPECT_EQ(too_long.Take("\0"s + std::string(1000, 'a'), rest),
            server::RloginHandshake::State::kRefused);

  struct Case {
    std::string user;
    bool linked;
    std::string board;
    std::string caller;
  };
  const Case cases[] = {
      {"[TBB]Jane", true, "TBB", "Jane"},
      {"BBS2/Jane Doe", true, "BBS2", "Jane Doe"},
      {"Jane", false, "", ""},
      {"[]Jane", false, "", ""},
      {"[TBB]", false, "", ""},
      {"[TBB Jane", false, "", ""},
      {"/Jane", false, "", ""},
      {"BBS/", false, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.user);
    const auto parsed = server::ParseLinkedUser(c.user);
    ASSERT_EQ(parsed.has_value(), c.linked);
    if (parsed) {
      EXPECT_EQ(parsed->board, c.board);
      EXPECT_EQ(parsed->caller, c.caller);
    }
  }
}

TEST(ServerCharset, Cp437ToUtf8AndBackWithControlsAsTheyAre) {
  EXPECT_EQ(server::DoorToUtf8("\x1B[1;31m\xC9\xCD\xBB\r\n\x07"), "\x1B[1;31m╔═╗\r\n\x07");
  server::Utf8ToDoor from_caller;
  // A sequence cut between two reads is kept for the next.
  EXPECT_EQ(from_caller.Take("a\xE2\x95"), "a");
  EXPECT_EQ(from_caller.Take("\x94\r"), "\xC9\r");
  EXPECT_EQ(from_caller.Take("\xE2\x82\xAC"), "?");  // the euro sign: not in CP437
  EXPECT_EQ(from_caller.Take("\xE2"
                             "b"),
            "?b");  // a broken sequence
  EXPECT_EQ(from_caller.Take("\xFF"), "?");
}

}  // namespace
