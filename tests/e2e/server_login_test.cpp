// The login of the real server as callers on every listener meet it: each way a terminal ends
// its lines, the one password rule, the password checks' rules against crowds of guesses
// (from one address, for one name from many) and a flood of wrong logins, web players behind a
// trusted proxy, the limits of one address and of the login as a whole, and one call an account.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "support/line_caller.h"
#include "support/login_flood.h"
#include "support/server_process.h"
#include "support/side_by_side.h"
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
  LoginCaller(ServerProcess& server, bool web, const char* from = "127.0.0.1")
      : LoginCaller(server.Port(web ? "web" : "telnet"), web, from) {}
  // On the listener's port as read before (callers on threads of their own).
  LoginCaller(int port, bool web, const char* from) {
    if (web) {
      page_ = std::make_unique<WebPlayer>(port, from);
    } else {
      line_ = std::make_unique<LineCaller>(support::ConnectFrom(from, port),
                                           LineCaller::Protocol::kTelnet);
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
// registers and then logs in with the same line end, on telnet and on the web. The eight
// players side by side, each from an address of his own (one address has one password check
// at a time), so that the door's real ANSI question passes once for all.
TEST(ServerLogin, EveryLineEndRegistersAndLogsInOnTelnetAndTheWeb) {
  ServerProcess server("web = 127.0.0.1:0");
  const int telnet_port = server.Port("telnet");
  const int web_port = server.Port("web");
  const std::vector<std::pair<std::string, std::string>> ends = {
      {"CR", "\r"}, {"CR LF", "\r\n"}, {"CR NUL", "\r\0"s}, {"LF", "\n"}};
  std::vector<std::function<void()>> players;
  for (const bool web : {false, true}) {
    for (const auto& [label, end] : ends) {
      const std::string name = std::string(web ? "Web " : "Telnet ") + label;
      const std::string from = "127.0.0." + std::to_string(11 + players.size());
      players.push_back([&, web, name, from, end = end] {
        SCOPED_TRACE(name + " from " + from);
        const int port = web ? web_port : telnet_port;
        {
          LoginCaller caller(port, web, from.c_str());
          ASSERT_TRUE(caller.WaitFor("Your name: ", 10)) << caller.Screen();
          caller.Type("new" + end + name + end + "secret1" + end + "secret1" + end + "Y" + end);
          EXPECT_TRUE(caller.WaitFor(kMusicQuestion, 20)) << caller.Screen();
        }
        LoginCaller back(port, web, from.c_str());
        ASSERT_TRUE(back.WaitFor("Your name: ", 10)) << back.Screen();
        back.Type(name + end + "secret1" + end);
        EXPECT_TRUE(back.WaitFor(kMusicQuestion, 20)) << back.Screen();
      });
    }
  }
  support::SideBySide(players);
  if (HasFailure()) std::cout << server.log();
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
    // Each from an address of its own: the names tried and the wrong logins count there.
    LoginCaller caller(server, web, web ? "127.0.0.2" : "127.0.0.3");
    ASSERT_TRUE(caller.WaitFor("Your name: ", 10));
    caller.Type("new\rAccent Fan\r");
    ASSERT_TRUE(caller.WaitFor("Choose a password", 5)) << caller.Screen();
    caller.Type(accented + "\r");
    EXPECT_TRUE(caller.WaitFor("plain ASCII only", 5)) << caller.Screen();
    caller.Type(std::string(65, 'x') + "\r");
    EXPECT_TRUE(caller.WaitFor("at most 64 characters", 5)) << caller.Screen();

    LoginCaller guess(server, web, web ? "127.0.0.4" : "127.0.0.5");
    ASSERT_TRUE(guess.WaitFor("Your name: ", 10));
    guess.Type("Plain Psswrd\r" + accented + "\r");
    EXPECT_TRUE(guess.WaitFor("Wrong name or password.", 10)) << guess.Screen();
  }
}

// A new player with the password "secret1", registered over telnet from 127.0.0.1, his call
// hung up once it has begun.
void RegisterOverTelnet(ServerProcess& server, const std::string& name) {
  LoginCaller owner(server, false);
  ASSERT_TRUE(owner.WaitFor("Your name: ", 10));
  owner.Type("new\r" + name + "\rsecret1\rsecret1\rY\r");
  ASSERT_TRUE(owner.WaitFor(kMusicQuestion, 20)) << owner.Screen();
}

// The lines of `log` that record a password check that failed for `name` from `address` (a
// refusal without a check says so after the protocol).
int ChecksFailed(const std::string& log, const std::string& name, const std::string& address) {
  const std::string line = "failed login as \"" + name + "\" from " + address + " (telnet)\n";
  int count = 0;
  for (auto at = log.find(line); at != std::string::npos; at = log.find(line, at + 1)) ++count;
  return count;
}

// Connections from `addresses` (one each), each shown the login screen.
std::vector<std::unique_ptr<LineCaller>> Crowd(ServerProcess& server,
                                               const std::vector<std::string>& addresses) {
  std::vector<std::unique_ptr<LineCaller>> crowd;
  for (const std::string& from : addresses) {
    crowd.push_back(std::make_unique<LineCaller>(
        support::ConnectFrom(from.c_str(), server.Port("telnet")), LineCaller::Protocol::kTelnet));
  }
  for (auto& caller : crowd) EXPECT_TRUE(caller->WaitFor("Your name: ", 10));
  return crowd;
}

// Forty guesses at once from one address, three rounds of them (each connection's three
// tries): the address has one check at a time, so three are checked in all, and then the
// address is told to wait. Forty guesses at once at one player's password from forty
// addresses: three are checked, the rest told to wait, and so is the player's own right
// password for now.
TEST(ServerLogin, GuessesAtOnceAreCheckedThreeTimesAtMost) {
  ServerProcess server;
  ASSERT_NO_FATAL_FAILURE(RegisterOverTelnet(server, "Jane Doe"));
  auto one_address = Crowd(server, std::vector<std::string>(40, "127.0.0.9"));
  const auto checked = [&] {
    int count = 0;
    for (std::size_t i = 0; i < one_address.size(); ++i) {
      count += ChecksFailed(server.log(), "Guess " + std::to_string(i), "127.0.0.9");
    }
    return count;
  };
  for (int round = 0; round < 3; ++round) {
    for (std::size_t i = 0; i < one_address.size(); ++i) {
      one_address[i]->Type("Guess " + std::to_string(i) + "\rwrong-" + std::to_string(round) +
                           "\r");
    }
    // The round's one check has come back before the next round.
    for (int waited = 0; checked() <= round && waited < 100; ++waited)
      server.WaitForLog("\n", 0.1, server.log().size());
    for (auto& caller : one_address) caller->Drain(0.01);
  }
  EXPECT_EQ(checked(), 3) << server.log();
  EXPECT_NE(server.log().find("from 127.0.0.9 (telnet): not checked, one at a time"),
            std::string::npos);
  LoginCaller next(server, false, "127.0.0.9");
  EXPECT_TRUE(next.WaitFor("Too many failed logins from your address", 10)) << next.Screen();

  std::vector<std::string> forty;
  for (int i = 0; i < 40; ++i) forty.push_back("127.0.1." + std::to_string(10 + i));
  auto many = Crowd(server, forty);
  for (auto& caller : many) caller->Type("Jane Doe\rnot-hers\r");
  EXPECT_TRUE(server.WaitForLog("failed login as \"Jane Doe\"", 10));
  for (auto& caller : many) caller->Drain(0.1);
  int for_jane = 0;
  for (const std::string& from : forty) for_jane += ChecksFailed(server.log(), "Jane Doe", from);
  EXPECT_GE(for_jane, 1);
  EXPECT_LE(for_jane, 3) << server.log();
  LoginCaller jane(server, false, "127.0.0.1");
  ASSERT_TRUE(jane.WaitFor("Your name: ", 10));
  jane.Type("Jane Doe\rsecret1\r");
  EXPECT_TRUE(jane.WaitFor("Too many failed logins; try again in", 10)) << jane.Screen();
}

// One address floods a thousand wrong logins a second; a player from another address logs in
// meanwhile (the benchmark times it), and the flood gets no more than three checks before it
// must wait.
TEST(ServerLogin, AFloodOfWrongLoginsLeavesAPlayerServed) {
  ServerProcess server;
  ASSERT_NO_FATAL_FAILURE(RegisterOverTelnet(server, "Steady Player"));
  double took = 0;
  {
    support::LoginFlood flood(server.Port("telnet"), "127.0.0.66", 1000);
    usleep(1000 * 1000);
    const auto start = std::chrono::steady_clock::now();
    LoginCaller player(server, false);
    ASSERT_TRUE(player.WaitFor("Your name: ", 20)) << server.log().size();
    player.Type("Steady Player\rsecret1\r");
    EXPECT_TRUE(player.WaitFor(kMusicQuestion, 20)) << player.Screen();
    took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("the player's login took %.2f s beside %d wrong logins\n", took, flood.sent());
  }
  // Three checks, then a wait of five seconds before any other (the log's times are to the
  // second), however long the flood lasted on a busy machine.
  std::vector<int> checked_at;
  std::istringstream lines(server.log());
  for (std::string line; std::getline(lines, line);) {
    if (ChecksFailed(line + "\n", "Flood Guess", "127.0.0.66") == 0) continue;
    const std::string clock = line.substr(11, 8);  // HH:MM:SS after the date
    checked_at.push_back(std::stoi(clock.substr(0, 2)) * 3600 + std::stoi(clock.substr(3, 2)) * 60 +
                         std::stoi(clock.substr(6, 2)));
  }
  ASSERT_GE(checked_at.size(), 1u) << server.log().substr(0, 4000);
  if (checked_at.size() > 3) {
    EXPECT_GE(checked_at[3] - checked_at[2], 4) << server.log();
  }
}

// A login of four places, and the limit of one address far above that (as everywhere in these
// tests): one address still holds only half of the places however many connections it opens, so
// callers from elsewhere find the rest; a full login turns the next caller away and says so.
TEST(ServerLogin, OneAddressNeverFillsTheLogin) {
  ServerProcess server("max_logins = 4");
  std::vector<std::unique_ptr<LineCaller>> held;
  const auto connect = [&](const char* from) {
    held.push_back(std::make_unique<LineCaller>(support::ConnectFrom(from, server.Port("telnet")),
                                                LineCaller::Protocol::kTelnet));
    return held.back().get();
  };
  const auto turned_away = [](LineCaller* caller) {
    caller->Drain(2);
    return caller->ended() && caller->wire().empty();
  };
  for (int i = 0; i < 2; ++i) EXPECT_TRUE(connect("127.0.0.66")->WaitFor("Your name: ", 10));
  EXPECT_TRUE(turned_away(connect("127.0.0.66")));
  EXPECT_TRUE(server.WaitForLog("connections from 127.0.0.66 refused: 2 at the login already"))
      << server.log();
  for (const char* from : {"127.0.0.1", "127.0.0.2"}) {
    EXPECT_TRUE(connect(from)->WaitFor("Your name: ", 10)) << from;
  }
  EXPECT_TRUE(turned_away(connect("127.0.0.3")));
  EXPECT_TRUE(server.WaitForLog("connections refused: the login is full (4 at it)"))
      << server.log();
}

// Web players behind a TLS proxy on 127.0.0.7 (trusted_proxies), which puts the address it saw
// last in X-Forwarded-For: each is known by that address, so one player's wrong passwords hold
// back only him; a connection from anywhere else is known by its own address, whatever
// headers it sends.
TEST(ServerLogin, BehindATrustedProxyEachWebPlayerHasHisOwnAddress) {
  ServerProcess server("web = 127.0.0.1:0\ntrusted_proxies = 127.0.0.7");
  const int port = server.Port("web");
  const auto through_proxy = [&](const std::string& client) {
    return std::make_unique<WebPlayer>(
        port, "127.0.0.7", WebPlayer::Headers{{"X-Forwarded-For", "10.9.9.9, " + client}});
  };
  for (int i = 0; i < 3; ++i) {
    auto page = through_proxy("198.51.100.20");
    ASSERT_TRUE(page->WaitFor("Your name: ", 10)) << page->received;
    page->Type("Nobody " + std::to_string(i) + "\rwrong-pw1\r");
    EXPECT_TRUE(page->WaitFor("Wrong name or password.", 10)) << page->received;
    EXPECT_TRUE(server.WaitForLog("failed login as \"Nobody " + std::to_string(i) +
                                  "\" from 198.51.100.20 (web)"))
        << server.log();
  }
  auto held_back = through_proxy("198.51.100.20");
  EXPECT_TRUE(held_back->WaitFor("Too many failed logins from your address", 10))
      << held_back->received;
  auto other = through_proxy("198.51.100.21");
  EXPECT_TRUE(other->WaitFor("Your name: ", 10)) << other->received;

  WebPlayer stranger(port, "127.0.0.8", {{"X-Forwarded-For", "192.0.2.99"}});
  ASSERT_TRUE(stranger.WaitFor("Your name: ", 10)) << stranger.received;
  stranger.Type("Nobody Else\rwrong-pw1\r");
  EXPECT_TRUE(server.WaitForLog("failed login as \"Nobody Else\" from 127.0.0.8 (web)"))
      << server.log();
  EXPECT_EQ(server.log().find("192.0.2.99"), std::string::npos);
}

// What one address may hold: connections at the login (telnet and web requests alike), calls,
// new accounts an hour; another address is served all the while.
TEST(ServerLogin, OneAddressHoldsItsShareOnly) {
  ServerProcess server(
      "web = 127.0.0.1:0\nmax_logins_per_address = 2\nmax_calls_per_address = 1\n"
      "registrations_per_hour = 2");
  {
    auto first = std::make_unique<LoginCaller>(server, false, "127.0.0.3");
    auto second = std::make_unique<LoginCaller>(server, true, "127.0.0.3");
    ASSERT_TRUE(first->WaitFor("Your name: ", 10));
    ASSERT_TRUE(second->WaitFor("Your name: ", 10));
    LineCaller third(support::ConnectFrom("127.0.0.3", server.Port("telnet")),
                     LineCaller::Protocol::kTelnet);
    third.Drain(1);
    EXPECT_TRUE(third.ended());
    EXPECT_TRUE(server.WaitForLog("connections from 127.0.0.3 refused: 2 at the login already"));
    LoginCaller elsewhere(server, false, "127.0.0.4");
    EXPECT_TRUE(elsewhere.WaitFor("Your name: ", 10));
  }
  // Two new accounts in the hour, the first of them in a call; its second call is refused.
  LoginCaller playing(server, false, "127.0.0.5");
  ASSERT_TRUE(playing.WaitFor("Your name: ", 10));
  playing.Type("new\rFirst Five\rsecret1\rsecret1\rY\r");
  ASSERT_TRUE(playing.WaitFor(kMusicQuestion, 20)) << playing.Screen();
  {
    LoginCaller another(server, false, "127.0.0.5");
    ASSERT_TRUE(another.WaitFor("Your name: ", 10));
    another.Type("new\rSecond Five\rsecret1\rsecret1\rY\r");
    EXPECT_TRUE(another.WaitFor("calls running already", 20)) << another.Screen();
  }
  LoginCaller third(server, false, "127.0.0.5");
  ASSERT_TRUE(third.WaitFor("Your name: ", 10));
  third.Type("new\rThird Five\rsecret1\rsecret1\rY\r");
  EXPECT_TRUE(third.WaitFor("new accounts for this hour", 20)) << third.Screen();
  LoginCaller fresh(server, false, "127.0.0.6");
  ASSERT_TRUE(fresh.WaitFor("Your name: ", 10));
  fresh.Type("new\rSix Player\rsecret1\rsecret1\rY\r");
  EXPECT_TRUE(fresh.WaitFor(kMusicQuestion, 20)) << fresh.Screen();
}

// One call an account: a second login of a player in a call is told his node and asked; "N"
// hangs up and the call plays on, "Y" ends that call as a hang-up would and starts this one.
TEST(ServerLogin, ASecondLoginIsAskedToEndThePlayersOtherCall) {
  ServerProcess server;
  LoginCaller playing(server, false);
  ASSERT_TRUE(playing.WaitFor("Your name: ", 10));
  playing.Type("new\rTwice Player\rsecret1\rsecret1\rN\r");  // through the door's terminal
  ASSERT_TRUE(playing.WaitFor(kMusicQuestion, 20)) << playing.Screen();
  ASSERT_TRUE(server.WaitForLog("call start node 1 \"Twice Player\""));
  {
    LineCaller again(server.Connect("telnet"), LineCaller::Protocol::kTelnet);
    ASSERT_TRUE(again.WaitFor("Your name: ", 10));
    again.Type("twice player\rsecret1\r");
    ASSERT_TRUE(again.WaitFor("You are playing on node 1 already.", 10)) << again.screen().Dump();
    EXPECT_TRUE(again.WaitFor("(Y/N)? ", 5));
    again.Type("N");
    again.Drain(1);
    EXPECT_TRUE(again.ended());
  }
  playing.Type("Y");  // the music question: the call plays on
  playing.WaitFor("no such text", 1);
  EXPECT_EQ(server.log().find("call end"), std::string::npos) << server.log();
  const std::size_t before = server.log().size();
  LineCaller taking_over(server.Connect("telnet"), LineCaller::Protocol::kTelnet);
  ASSERT_TRUE(taking_over.WaitFor("Your name: ", 10));
  taking_over.Type("Twice Player\rsecret1\r");
  ASSERT_TRUE(taking_over.WaitFor("(Y/N)? ", 10)) << taking_over.screen().Dump();
  taking_over.Type("y");
  EXPECT_TRUE(server.WaitForLog("call end node 1 \"Twice Player\"", 15, before)) << server.log();
  EXPECT_TRUE(taking_over.WaitFor(kMusicQuestion, 20)) << taking_over.screen().Dump();
  EXPECT_TRUE(server.WaitForLog("call start node 1 \"Twice Player\"", 5, before));
}

}  // namespace
