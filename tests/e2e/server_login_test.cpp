// The login of the real server as callers on every listener meet it: each way a terminal ends
// its lines, and the one password rule.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "support/line_caller.h"
#include "support/server_process.h"
#include "support/web_player.h"

namespace {

using namespace std::string_literals;
using support::LineCaller;
using support::ServerProcess;
using support::WebPlayer;

const std::string kMusicQuestion = "Does your communications program have music capabilities? ";

// A caller on the telnet or the web listener, as far as the login needs.
class LoginCaller {
 public:
  LoginCaller(ServerProcess& server, bool web) {
    if (web) {
      page_ = std::make_unique<WebPlayer>(server.Port("web"));
    } else {
      line_ = std::make_unique<LineCaller>(server.Connect("telnet"), LineCaller::Protocol::kTelnet);
    }
  }
  bool WaitFor(const std::string& text, double seconds) {
    return page_ ? page_->WaitFor(text, seconds) : line_->WaitFor(text, seconds);
  }
  void Type(const std::string& keys) { page_ ? page_->Type(keys) : line_->Type(keys); }
  std::string Screen() { return page_ ? page_->received : line_->screen().Dump(); }

 private:
  std::unique_ptr<LineCaller> line_;
  std::unique_ptr<WebPlayer> page_;
};

// CR, CR LF, CR NUL and LF each end one field, whole answers typed at once: a new player
// registers and then logs in with the same line end, on telnet and on the web.
TEST(ServerLogin, EveryLineEndRegistersAndLogsInOnTelnetAndTheWeb) {
  ServerProcess server("web = 127.0.0.1:0");
  const std::vector<std::pair<std::string, std::string>> ends = {
      {"CR", "\r"}, {"CR LF", "\r\n"}, {"CR NUL", "\r\0"s}, {"LF", "\n"}};
  for (const bool web : {false, true}) {
    for (const auto& [label, end] : ends) {
      const std::string name = std::string(web ? "Web " : "Telnet ") + label;
      SCOPED_TRACE(name);
      {
        LoginCaller caller(server, web);
        ASSERT_TRUE(caller.WaitFor("Your name: ", 10)) << caller.Screen();
        caller.Type("new" + end + name + end + "secret1" + end + "secret1" + end + "Y" + end);
        EXPECT_TRUE(caller.WaitFor(kMusicQuestion, 20)) << caller.Screen();
      }
      LoginCaller back(server, web);
      ASSERT_TRUE(back.WaitFor("Your name: ", 10)) << back.Screen();
      back.Type(name + end + "secret1" + end);
      EXPECT_TRUE(back.WaitFor(kMusicQuestion, 20)) << back.Screen() << server.log();
    }
  }
}

// A password beyond plain ASCII is refused at registration with the reason, on telnet (the
// terminal's UTF-8) and on the web (the page's UTF-8, made CP437); typed at a login it matches
// no account, not even the one whose password is what is left of it without the accents.
TEST(ServerLogin, APasswordBeyondAsciiIsRefusedNeverCut) {
  ServerProcess server("web = 127.0.0.1:0");
  const std::string accented = "p\xC3\xA4ssw\xC3\xB6rd";
  {
    LoginCaller plain(server, false);
    ASSERT_TRUE(plain.WaitFor("Your name: ", 10));
    plain.Type("new\rPlain Psswrd\rpsswrd\rpsswrd\rY\r");
    ASSERT_TRUE(plain.WaitFor(kMusicQuestion, 20)) << plain.Screen();
  }
  for (const bool web : {false, true}) {
    SCOPED_TRACE(web ? "web" : "telnet");
    LoginCaller caller(server, web);
    ASSERT_TRUE(caller.WaitFor("Your name: ", 10));
    caller.Type("new\rAccent Fan\r");
    ASSERT_TRUE(caller.WaitFor("Choose a password", 5)) << caller.Screen();
    caller.Type(accented + "\r");
    EXPECT_TRUE(caller.WaitFor("plain ASCII only", 5)) << caller.Screen();
    caller.Type(std::string(65, 'x') + "\r");
    EXPECT_TRUE(caller.WaitFor("at most 64 characters", 5)) << caller.Screen();

    LoginCaller guess(server, web);
    ASSERT_TRUE(guess.WaitFor("Your name: ", 10));
    guess.Type("Plain Psswrd\r" + accented + "\r");
    EXPECT_TRUE(guess.WaitFor("Wrong name or password.", 10)) << guess.Screen();
  }
}

}  // namespace
