// brawlton-server end to end: the real server on free loopback ports, the real door behind
// it, and real clients in front (Debian's telnet on a terminal, the tests' own telnet client
// for the rest). A new player registers and plays, a returning one logs in, two play at once
// on two nodes, a full server turns the next away, a hang-up ends the door and frees the
// node, SIGTERM ends every call, and a hostile crowd at the login (or at the SSH passwords)
// leaves the others served.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <memory>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "server/accounts.h"
#include "support/line_caller.h"
#include "support/play_folder.h"
#include "support/proc_stats.h"
#include "support/program_call.h"
#include "support/run_command.h"
#include "support/sanitized.h"
#include "support/server_process.h"
#include "support/web_player.h"

namespace {

using namespace std::string_literals;
using support::ConnectFrom;
using support::LineCaller;
using support::ServerProcess;

const std::string kMusicQuestion = "Does your communications program have music capabilities? ";
const std::string kTitleText = "Brawlton";
const std::string kPassword = "ring-side-42";

std::string ReadWhole(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::unique_ptr<LineCaller> Telnet(ServerProcess& server) {
  return std::make_unique<LineCaller>(server.Connect("telnet"), LineCaller::Protocol::kTelnet);
}

// A new player through the login screen, up to the door's first question, on a telnet line
// or a terminal.
template <typename Caller>
void Register(Caller& caller, const std::string& name, bool cp437 = true,
              const std::string& then = kMusicQuestion) {
  ASSERT_TRUE(caller.WaitFor("Your name: ", 10)) << caller.screen().Dump();
  caller.Type("new\r");
  ASSERT_TRUE(caller.WaitFor("Choose your name", 5)) << caller.screen().Dump();
  caller.Type(name + "\r");
  ASSERT_TRUE(caller.WaitFor("Choose a password", 5)) << caller.screen().Dump();
  caller.Type(kPassword + "\r");
  ASSERT_TRUE(caller.WaitFor("once more", 5)) << caller.screen().Dump();
  caller.Type(kPassword + "\r");
  ASSERT_TRUE(caller.WaitFor("(Y/N)? ", 5)) << caller.screen().Dump();
  caller.Type(cp437 ? "Y\r" : "N\r");
  ASSERT_TRUE(caller.WaitFor(then, 20)) << caller.screen().Dump();
}

// The box question of a player's first login on telnet or SSH, answered.
template <typename Caller>
void AnswerBoxQuestion(Caller& caller, const std::string& answer = "Y") {
  ASSERT_TRUE(caller.WaitFor("(Y/N)? ", 20)) << caller.screen().Dump();
  caller.Type(answer + "\r");
}

// The door's pids the log named, by node.
std::vector<pid_t> DoorPids(const std::string& log) {
  std::vector<pid_t> pids;
  const std::regex started("call start node \\d+ .* pid (\\d+)");
  for (auto it = std::sregex_iterator(log.begin(), log.end(), started);
       it != std::sregex_iterator(); ++it) {
    pids.push_back(std::stoi((*it)[1]));
  }
  return pids;
}

bool ProcessGone(pid_t pid) { return kill(pid, 0) != 0; }

TEST(Server, NewPlayerRegistersPlaysHangsUpAndComesBackWithDebianTelnet) {
  ServerProcess server;
  {
    auto caller = Telnet(server);
    ASSERT_NO_FATAL_FAILURE(Register(*caller, "Jane Doe"));
    // The door's line is the handed-over socket: its answer to the ANSI query gave colour.
    const auto at = caller->screen().Find(kMusicQuestion);
    ASSERT_TRUE(at.has_value());
    EXPECT_EQ(caller->screen().Foreground(at->row, at->col), 5);
    caller->Type("Y");
    ASSERT_TRUE(caller->WaitFor(kTitleText, 5)) << caller->screen().Dump();
    EXPECT_TRUE(server.WaitForLog("call start node 1 \"Jane Doe\" telnet cp437"));
    caller->HangUp();
  }
  // The hang-up ended the door, which freed node 1; the drop file it read is in the node.
  ASSERT_TRUE(server.WaitForLog("call end node 1 \"Jane Doe\" exit 0", 15)) << server.log();
  const std::string drop = ReadWhole(server.node_folder() / "1/DOOR32.SYS");
  EXPECT_EQ(drop.substr(0, 6), "2\r\n3\r\n");  // telnet, the socket as descriptor 3
  EXPECT_NE(drop.find("\r\nJane Doe\r\nJane Doe\r\n10\r\n60\r\n1\r\n1\r\n"), std::string::npos)
      << drop;
  // The accounts hold only a hash of the password.
  const std::string accounts = ReadWhole(server.data_folder() / "accounts.db") +
                               ReadWhole(server.data_folder() / "accounts.db-wal");
  EXPECT_EQ(accounts.find(kPassword), std::string::npos);
  EXPECT_NE(accounts.find("$argon2id$"), std::string::npos);
  EXPECT_EQ(server.log().find(kPassword), std::string::npos);

  if (access("/usr/bin/telnet", X_OK) != 0) GTEST_SKIP() << "no /usr/bin/telnet";
  support::PtyOptions client_options;
  client_options.binary = "/usr/bin/telnet";
  client_options.args = {"127.0.0.1", std::to_string(server.Port("telnet"))};
  support::PtyCall client(server.folder(), client_options);
  ASSERT_TRUE(client.WaitFor("Your name: ", 10)) << client.screen().Dump();
  client.Type("JANE DOE\r");
  ASSERT_TRUE(client.WaitFor("Password: ", 5)) << client.screen().Dump();
  client.Type("wrong-one\r");
  ASSERT_TRUE(client.WaitFor("Wrong name or password.", 5)) << client.screen().Dump();
  EXPECT_TRUE(server.WaitForLog("failed login as \"JANE DOE\" from 127.0.0.1"));
  client.Type("jane doe\r");
  ASSERT_TRUE(client.WaitFor("Password: ", 5)) << client.screen().Dump();
  client.Type(kPassword + "\r");
  ASSERT_TRUE(client.WaitFor(kMusicQuestion, 20)) << client.screen().Dump();
  EXPECT_TRUE(server.WaitForLog("login \"Jane Doe\" from 127.0.0.1"));
  const std::size_t second_call = server.log().find("login \"Jane Doe\"");
  EXPECT_TRUE(server.WaitForLog("call start node 1 \"Jane Doe\"", 5, second_call));  // freed
  client.Type("N\r");
  ASSERT_TRUE(client.WaitFor(kTitleText, 5)) << client.screen().Dump();
  // The title's pause runs to its end before the door looks at the line again.
  client.HangUp();
  EXPECT_TRUE(server.WaitForLog("call end node 1 \"Jane Doe\"", 15, second_call)) << server.log();
}

// The wire after the server's three-byte telnet negotiations: valid UTF-8 throughout, with
// some characters beyond ASCII.
bool CarriesUtf8(const std::string& wire) {
  int beyond_ascii = 0;
  for (std::size_t i = 0; i < wire.size();) {
    const auto c = static_cast<unsigned char>(wire[i]);
    if (c == 0xFF) {
      i += 3;
      continue;
    }
    const int tail = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : -1;
    if (tail < 0 || i + tail >= wire.size() + (tail == 0 ? 1 : 0)) return false;
    for (int k = 1; k <= tail; ++k) {
      if ((static_cast<unsigned char>(wire[i + k]) & 0xC0) != 0x80) return false;
    }
    beyond_ascii += tail > 0 ? 1 : 0;
    i += 1 + tail;
  }
  return beyond_ascii > 0;
}

// Players on nodes 1 and 2 of a server of two, one of them on a UTF-8 terminal (carried
// through the door's terminal, translated); a third is told the server is full and hung up
// on. SIGHUP re-reads a configuration of three nodes, and the third gets node 3; --who shows
// all three. SIGTERM then tells every caller and hangs up all three calls: each door ends its
// call, and the server exits within a few seconds.
// The timer of the server's end of a connection to 127.0.0.1:`port`, from /proc/net/tcp: 2 while
// a keepalive timer is armed, 1 while data waits for its acknowledgement, 0 for none. (A client
// of another test, bound to another loopback address, may have the same port number at its end.)
std::optional<int> ServerEndTimer(int port) {
  std::ifstream table("/proc/net/tcp");
  std::string line;
  std::getline(table, line);  // the heading
  while (std::getline(table, line)) {
    std::istringstream fields(line);
    std::string slot, local, remote, state, queues, timer;
    fields >> slot >> local >> remote >> state >> queues >> timer;
    const std::size_t colon = local.find(':');
    if (state == "01" && colon != std::string::npos && local.substr(0, colon) == "0100007F" &&
        std::stoi(local.substr(colon + 1), nullptr, 16) == port) {
      return std::stoi(timer.substr(0, timer.find(':')), nullptr, 16);
    }
  }
  return std::nullopt;
}

// A caller whose network vanishes sends nothing more, not even a reset: the server's end of
// every connection is probed while it is quiet, so such a call ends and frees its node.
TEST(Server, AQuietConnectionIsProbedForACallerWhoVanished) {
  ServerProcess server;
  auto caller = Telnet(server);
  ASSERT_TRUE(caller->WaitFor("Your name: ", 10)) << caller->screen().Dump();
  const int port = server.Port("telnet");
  std::optional<int> timer;
  for (int tries = 0; tries < 100 && timer != 2; ++tries) {
    timer = ServerEndTimer(port);
    usleep(20 * 1000);
  }
  EXPECT_EQ(timer, 2) << "no keepalive timer on the server's end of the connection";
}

TEST(Server, NodesAFullServerSighupWhoAndSigtermEndingThreeCalls) {
  ServerProcess server("nodes = 2");
  auto first = Telnet(server);
  ASSERT_NO_FATAL_FAILURE(Register(*first, "First Player"));
  auto second = Telnet(server);
  ASSERT_NO_FATAL_FAILURE(Register(*second, "Second Player", false));
  EXPECT_TRUE(server.WaitForLog("call start node 1 \"First Player\" telnet cp437"));
  EXPECT_TRUE(server.WaitForLog("call start node 2 \"Second Player\" telnet utf-8"));
  second->Type("Y");
  ASSERT_TRUE(second->WaitFor(kTitleText, 5)) << second->screen().Dump();
  // After the login screen's own question in CP437, the call: in UTF-8.
  const std::string& wire = second->wire();
  EXPECT_TRUE(CarriesUtf8(wire.substr(wire.rfind("(Y/N)? "))));

  auto third = Telnet(server);
  ASSERT_NO_FATAL_FAILURE(Register(*third, "Third Player", true, "All 2 nodes are busy."));
  third->Drain(0.5);
  EXPECT_TRUE(third->ended()) << "the full server did not hang up";
  EXPECT_TRUE(server.WaitForLog("server full, \"Third Player\" turned away"));

  {
    std::ofstream config(server.config_file(), std::ios::app);
    config << "nodes = 3\n";
  }
  server.Signal(SIGHUP);
  ASSERT_TRUE(server.WaitForLog("configuration re-read")) << server.log();
  auto again = Telnet(server);
  ASSERT_TRUE(again->WaitFor("Your name: ", 10));
  again->Type("Third Player\r");
  ASSERT_TRUE(again->WaitFor("Password: ", 5));
  again->Type(kPassword + "\r");
  ASSERT_TRUE(again->WaitFor(kMusicQuestion, 20)) << again->screen().Dump();
  EXPECT_TRUE(server.WaitForLog("call start node 3 \"Third Player\" telnet cp437"));

  const std::string who_command =
      std::string(BRAWLTON_SERVER) + " --config '" + server.config_file().string() + "' --who";
  FILE* who = popen(who_command.c_str(), "r");
  ASSERT_NE(who, nullptr);
  std::string listing;
  char buffer[4096];
  for (std::size_t got; (got = fread(buffer, 1, sizeof buffer, who)) > 0;)
    listing.append(buffer, got);
  EXPECT_EQ(pclose(who), 0);
  // By node, with the way in, the start and the idle time; the first player, who has typed
  // nothing since his login, idle at least as long as the third.
  const std::regex row(
      "(\\d) +(\\w+ Player) +(telnet) +\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d "
      "(\\d+):(\\d\\d)\n");
  std::vector<std::string> names;
  std::vector<int> idle;
  EXPECT_EQ(listing.rfind("Node  Player                    Way in  Since               Idle\n", 0),
            0u)
      << listing;
  for (auto it = std::sregex_iterator(listing.begin(), listing.end(), row);
       it != std::sregex_iterator(); ++it) {
    names.push_back((*it)[1].str() + " " + (*it)[2].str());
    idle.push_back(std::stoi((*it)[4]) * 60 + std::stoi((*it)[5]));
  }
  EXPECT_EQ(names,
            (std::vector<std::string>{"1 First Player", "2 Second Player", "3 Third Player"}))
      << listing;
  if (idle.size() == 3) {
    EXPECT_GE(idle[0], idle[2]) << listing;
    EXPECT_LT(idle[0], 120) << listing;
  }

  // SIGTERM: every caller is told first, in the call's own character set (CP437 on the
  // socket the door took over, UTF-8 through the server), and then hung up; a caller still
  // at the login is told too.
  auto at_login = Telnet(server);
  ASSERT_TRUE(at_login->WaitFor("Your name: ", 10));
  const std::vector<pid_t> doors = DoorPids(server.log());
  ASSERT_EQ(doors.size(), 3u) << server.log();
  server.Signal(SIGTERM);
  const std::string kStopping = "The server is stopping; your wrestler is saved.";
  for (LineCaller* caller : {first.get(), second.get(), again.get(), at_login.get()}) {
    EXPECT_TRUE(caller->WaitFor(kStopping, 8)) << caller->screen().Dump();
    caller->Drain(1);
    EXPECT_TRUE(caller->ended());
  }
  EXPECT_TRUE(server.WaitForLog("stopping: 3 calls to end")) << server.log();
  const auto code = server.WaitExit(8);
  ASSERT_TRUE(code.has_value()) << server.log();
  EXPECT_EQ(*code, 0);
  for (const char* end :
       {"call end node 1 \"First Player\" exit 0", "call end node 2 \"Second Player\" exit 0",
        "call end node 3 \"Third Player\" exit 0"}) {
    EXPECT_TRUE(server.WaitForLog(end, 1)) << server.log();
  }
  for (pid_t pid : doors) EXPECT_TRUE(ProcessGone(pid));
}

// OpenSSH's client logs in with the account's name and password (sshpass types it) and plays
// to the music question and past it; a wrong password is refused and logged.
// OpenSSH's client on a terminal as `user`, given `password` once (through sshpass).
std::unique_ptr<support::PtyCall> SshWithPassword(ServerProcess& server, const std::string& user,
                                                  const std::string& password) {
  support::PtyOptions options;
  options.binary = "/usr/bin/sshpass";
  options.args = {"-p",       password,
                  "ssh",      "-tt",
                  "-o",       "StrictHostKeyChecking=no",
                  "-o",       "UserKnownHostsFile=/dev/null",
                  "-o",       "LogLevel=ERROR",
                  "-o",       "PubkeyAuthentication=no",
                  "-o",       "NumberOfPasswordPrompts=1",
                  "-p",       std::to_string(server.Port("ssh")),
                  "-l",       user,
                  "127.0.0.1"};
  return std::make_unique<support::PtyCall>(server.folder(), options);
}

TEST(Server, SshPlayerLogsInWithTheAccountsPasswordAndPlays) {
  if (access("/usr/bin/sshpass", X_OK) != 0) GTEST_SKIP() << "no sshpass";
  ServerProcess server("ssh = 127.0.0.1:0");
  {
    auto caller = Telnet(server);
    ASSERT_NO_FATAL_FAILURE(Register(*caller, "Sal Shooter"));
    caller->HangUp();
  }
  {
    auto wrong = SshWithPassword(server, "sal shooter", "not-the-password");
    EXPECT_TRUE(wrong->WaitExit(15).has_value());
    EXPECT_TRUE(server.WaitForLog("failed login as \"sal shooter\" from 127.0.0.1 (ssh)"));
  }
  auto client = SshWithPassword(server, "sal shooter", kPassword);
  ASSERT_NO_FATAL_FAILURE(AnswerBoxQuestion(*client));  // his first call over SSH
  ASSERT_TRUE(client->WaitFor(kMusicQuestion, 20)) << client->screen().Dump() << server.log();
  EXPECT_TRUE(server.WaitForLog("call start node 1 \"Sal Shooter\" ssh cp437"));
  client->Type("Y");
  ASSERT_TRUE(client->WaitFor(kTitleText, 5)) << client->screen().Dump();
  EXPECT_EQ(client->screen().music().size(), 1u);
  client->HangUp();
  EXPECT_TRUE(server.WaitForLog("call end node 1 \"Sal Shooter\"", 15)) << server.log();
}

// "ssh new@host": no password, the login screen, where the player registers and then plays;
// the account is a normal one, for ssh with its password next time.
TEST(Server, SshNewUserRegistersOnTheLoginScreenAndComesBackWithItsPassword) {
  if (access("/usr/bin/sshpass", X_OK) != 0) GTEST_SKIP() << "no sshpass";
  ServerProcess server("ssh = 127.0.0.1:0");
  {
    auto newcomer = SshWithPassword(server, "NEW", "anything");
    ASSERT_NO_FATAL_FAILURE(Register(*newcomer, "Nora Newcomer"));
    EXPECT_TRUE(server.WaitForLog("new player \"Nora Newcomer\" from 127.0.0.1")) << server.log();
    newcomer->HangUp();
    EXPECT_TRUE(server.WaitForLog("call end node 1 \"Nora Newcomer\"", 15)) << server.log();
  }
  auto back = SshWithPassword(server, "nora newcomer", kPassword);
  ASSERT_TRUE(back->WaitFor(kMusicQuestion, 20)) << back->screen().Dump() << server.log();
  const std::size_t second_call = server.log().rfind("call end node 1");
  EXPECT_TRUE(server.WaitForLog("call start node 1 \"Nora Newcomer\" ssh", 10, second_call))
      << server.log();
  back->HangUp();
}

// OpenSSH's client from the loopback address `from` as `user`, with the password the shell
// command `answer` prints (an askpass helper), asked for at most `tries` times.
std::unique_ptr<support::PtyCall> SshAskingPasswords(ServerProcess& server, const std::string& from,
                                                     const std::string& answer, int tries,
                                                     const std::string& user = "Calm Player") {
  const std::filesystem::path askpass = server.folder() / ("askpass-" + from);
  {
    std::ofstream script(askpass);
    script << "#!/bin/sh\n" << answer << "\n";
  }
  std::filesystem::permissions(askpass, std::filesystem::perms::owner_all);
  support::PtyOptions options;
  options.binary = "/usr/bin/ssh";
  options.args = {"-T",
                  "-o",
                  "StrictHostKeyChecking=no",
                  "-o",
                  "UserKnownHostsFile=/dev/null",
                  "-o",
                  "LogLevel=ERROR",
                  "-o",
                  "PreferredAuthentications=password",
                  "-o",
                  "NumberOfPasswordPrompts=" + std::to_string(tries),
                  "-b",
                  from,
                  "-p",
                  std::to_string(server.Port("ssh")),
                  "-l",
                  user,
                  "127.0.0.1"};
  options.env = {"SSH_ASKPASS=" + askpass.string(), "SSH_ASKPASS_REQUIRE=force"};
  return std::make_unique<support::PtyCall>(server.folder(), options);
}

// A new wrestler's questions, up to his name, where every letter typed is echoed.
void ToTheWrestlersName(LineCaller& player) {
  for (const auto& [typed, then] :
       std::vector<std::pair<std::string, std::string>>{{"n", "instructions?"},
                                                        {"n", "New Player?"},
                                                        {"y", "height"},
                                                        {"6'2''\r", "age?"},
                                                        {"30", "sex?"},
                                                        {"m", "Tough Guy? "}}) {
    player.Type(typed);
    ASSERT_TRUE(player.WaitFor(then, 30)) << player.screen().Dump();
  }
}

// Strangers at the SSH port keep failing their passwords, twelve addresses at once with three
// tries each (OpenSSH's client with an askpass helper that always answers wrong), while a
// player on a UTF-8 terminal is in a call, which the server relays through the door's
// terminal. Every key the player types meanwhile is echoed promptly: the 36 Argon2id checks
// (about 0.1 s each) are not done on the loop that carries the call.
TEST(Server, SshPasswordChecksLeaveARunningCallsEchoesPrompt) {
  if (access("/usr/bin/ssh", X_OK) != 0) GTEST_SKIP() << "no ssh";
  constexpr int kStrangers = 12;
  constexpr int kTries = 3;
  ServerProcess server("ssh = 127.0.0.1:0");
  auto player = Telnet(server);
  ASSERT_NO_FATAL_FAILURE(Register(*player, "Calm Player", false));
  ASSERT_NO_FATAL_FAILURE(ToTheWrestlersName(*player));

  std::vector<std::unique_ptr<support::PtyCall>> strangers;
  for (int i = 0; i < kStrangers; ++i) {
    // Each guesses a name of his own: one name's guesses are slowed down after three.
    strangers.push_back(SshAskingPasswords(server, "127.0.0." + std::to_string(20 + i),
                                           "echo not-the-password", kTries,
                                           "Stranger " + std::to_string(i)));
  }

  const auto failures = [&] {
    const std::string& log = server.log();
    int count = 0;
    const std::string failed = "failed login as \"Stranger ";
    for (auto at = log.find(failed); at != std::string::npos; at = log.find(failed, at + 1)) {
      ++count;
    }
    return count;
  };
  const std::string letters = "abcdefghij";
  double slowest = 0;
  int keys = 0;
  while (failures() < kStrangers * kTries && keys < 1000) {
    const std::string key(1, letters[static_cast<std::size_t>(keys) % letters.size()]);
    player->Type(key);
    ASSERT_TRUE(player->WaitFor(key, 10)) << player->screen().Dump();
    slowest = std::max(slowest, player->last_elapsed());
    ++keys;
    player->Drain(0.02);
  }
  EXPECT_EQ(failures(), kStrangers * kTries) << server.log();
  EXPECT_EQ(server.log().find("not-the-password"), std::string::npos);
  for (auto& stranger : strangers) EXPECT_EQ(stranger->WaitExit(30), 255);
  std::printf("%d keys typed during the checks, the slowest echo %.3f s\n", keys, slowest);
  EXPECT_GT(keys, 10);
  // A check on the loop holds an echo for a whole hash or more; a loop that never waits on
  // one answers in a few milliseconds, and this bound leaves room for a busy machine.
  EXPECT_LT(slowest, 0.5) << keys << " keys typed";
}

void SendAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t sent = send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (sent <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(sent));
  }
}

// Linked boards over rlogin: Debian's rlogin client names the caller as the door-server
// networks do ("[TAG]Name" as the server's user name); a second board's caller of the same
// name, from the tests' own client in the "BOARD/Name" form, is a wrestler of his own on node
// 2. No password is asked. An address the configuration does not list is turned away.
TEST(Server, LinkedBoardsOverRloginFromListedAddressesOnly) {
  ServerProcess server("rlogin = 127.0.0.1:0\nrlogin_allow = 127.0.0.1");
  const int port = server.Port("rlogin");
  ASSERT_NE(port, 0) << server.log();

  std::unique_ptr<support::PtyCall> board_one;
  if (access("/usr/bin/rlogin", X_OK) == 0) {
    support::PtyOptions options;
    options.binary = "/usr/bin/rlogin";
    options.args = {"-4", "-p", std::to_string(port), "-l", "[TBB]Jane Doe", "127.0.0.1"};
    board_one = std::make_unique<support::PtyCall>(server.folder(), options);
    ASSERT_TRUE(board_one->WaitFor(kMusicQuestion, 20))
        << board_one->screen().Dump() << server.log();
    EXPECT_TRUE(server.WaitForLog("call start node 1 \"[TBB]Jane Doe\" rlogin cp437"));
  }

  LineCaller board_two(ConnectFrom("127.0.0.1", port), LineCaller::Protocol::kRaw);
  board_two.SendRaw("\0BBS2/Jane Doe\0secret\0ansi-bbs/38400\0"s);
  ASSERT_TRUE(board_two.WaitFor(kMusicQuestion, 20)) << board_two.screen().Dump() << server.log();
  EXPECT_EQ(board_two.wire().front(), '\0');  // the handshake was taken
  EXPECT_TRUE(server.WaitForLog("\"[BBS2]Jane Doe\" rlogin cp437"));
  board_two.Type("Y");
  ASSERT_TRUE(board_two.WaitFor(kTitleText, 5)) << board_two.screen().Dump();
  EXPECT_EQ(server.log().find("secret"), std::string::npos);

  LineCaller stranger(ConnectFrom("127.0.0.2", port), LineCaller::Protocol::kRaw);
  stranger.SendRaw("\0\0[EVIL]Jane Doe\0ansi/9600\0"s);
  stranger.Drain(1);
  EXPECT_TRUE(stranger.ended());
  EXPECT_TRUE(stranger.wire().empty());
  EXPECT_TRUE(server.WaitForLog("rlogin from 127.0.0.2 refused: not a listed board"));
  EXPECT_EQ(server.log().find("EVIL"), std::string::npos);
}

// Every way an SSH call can end, from the server's side and from the client's, while a UTF-8
// telnet player (whose call the server itself relays) plays on: the door ending (a door
// program that says goodbye and exits for one player), a caller turned away by a full server,
// three wrong passwords, the login's time limit, clients that vanish at the key exchange or
// in a call, and SIGTERM with an SSH call and an SSH login under way. After each the server
// still runs, the player's letters are still echoed and a new caller gets the login screen.
// (The door's words go to its terminal, or to the socket it was handed as descriptor 3.)
TEST(Server, SshCallsEndCleanlyEveryWayWhileATelnetPlayerPlaysOn) {
  if (access("/usr/bin/sshpass", X_OK) != 0) GTEST_SKIP() << "no sshpass";
  support::PlayFolder scripts;
  scripts.WriteFile("door.sh",
                    "#!/bin/sh\n"
                    "if grep -q 'Door Quitter' \"$(dirname \"$1\")/DOOR32.SYS\"; then\n"
                    "  printf 'So long.\\r\\n'; { printf 'So long.\\r\\n' >&3; } 2>/dev/null\n"
                    "  sleep 0.5; exit 0\n"
                    "fi\n"
                    "exec " BRAWLTON_BINARY " \"$@\"\n");
  std::filesystem::permissions(scripts.PathOf("door.sh"), std::filesystem::perms::owner_all);
  ServerProcess server("nodes = 2\nlogin_seconds = 5\nssh = 127.0.0.1:0\ndoor_program = " +
                       scripts.PathOf("door.sh").string());
  const int ssh_port = server.Port("ssh");
  ASSERT_NE(ssh_port, 0) << server.log();
  auto player = Telnet(server);
  ASSERT_NO_FATAL_FAILURE(Register(*player, "Calm Player", false));
  // The player's door on node 1 takes him through its greeting pauses meanwhile (joined on
  // every way out of the test).
  std::jthread greeting([&player] { ToTheWrestlersName(*player); });
  for (const char* name : {"Door Quitter", "Sam Second"}) {
    auto caller = Telnet(server);
    Register(*caller, name, true, name == std::string("Sam Second") ? kMusicQuestion : "So long.");
    caller->HangUp();
    EXPECT_TRUE(server.WaitForLog("call end node 2 \""s + name + "\"", 15)) << server.log();
  }
  int letter = 0;
  const auto still_served = [&](const std::string& after) {
    SCOPED_TRACE("after " + after);
    EXPECT_EQ(kill(server.pid(), 0), 0) << server.log();
    const std::string key(1, static_cast<char>('a' + letter++ % 26));
    player->Type(key);
    EXPECT_TRUE(player->WaitFor(key, 10)) << player->screen().Dump();
    auto next = Telnet(server);
    EXPECT_TRUE(next->WaitFor("Your name: ", 10)) << server.log();
  };

  {
    auto quitter = SshWithPassword(server, "door quitter", kPassword);
    AnswerBoxQuestion(*quitter);
    EXPECT_TRUE(quitter->WaitFor("So long.", 20)) << quitter->screen().Dump() << server.log();
    EXPECT_EQ(quitter->WaitExit(15), 0);
    EXPECT_TRUE(server.WaitForLog("call end node 2 \"Door Quitter\" exit 0", 5, 0));
  }
  greeting.join();
  if (HasFatalFailure()) return;
  still_served("the door ended");
  auto second = SshWithPassword(server, "sam second", kPassword);
  ASSERT_NO_FATAL_FAILURE(AnswerBoxQuestion(*second));
  ASSERT_TRUE(second->WaitFor(kMusicQuestion, 20)) << second->screen().Dump() << server.log();
  {
    auto turned_away = SshWithPassword(server, "door quitter", kPassword);
    EXPECT_TRUE(turned_away->WaitFor("All 2 nodes are busy.", 20)) << server.log();
    EXPECT_TRUE(turned_away->WaitExit(15).has_value());
  }
  still_served("a full server");
  {
    auto guesser = SshAskingPasswords(server, "127.0.0.3", "echo not-the-password", 3);
    EXPECT_EQ(guesser->WaitExit(30), 255);
  }
  still_served("three wrong passwords");
  // The client slower with its password than the login's 5 seconds: its end, when its helper
  // has answered, is looked at last.
  auto slow = SshAskingPasswords(server, "127.0.0.4", "sleep 8; echo too-late", 1);
  EXPECT_TRUE(server.WaitForLog("login time-out from 127.0.0.4", 20)) << server.log();
  still_served("the login's time limit");
  for (const bool reset : {false, true}) {
    const int fd = ConnectFrom("127.0.0.5", ssh_port);
    if (reset) {
      const linger abort{1, 0};
      setsockopt(fd, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
    }
    SendAll(fd, "SSH-2.0-OpenSSH_9.2\r\n");
    usleep(100 * 1000);
    close(fd);
  }
  still_served("clients gone at the key exchange");
  {
    auto third = SshWithPassword(server, "door quitter", kPassword);
    (void)third;  // turned away or not, the client vanishes at once
  }
  second->HangUp();
  EXPECT_TRUE(server.WaitForLog("call end node 2 \"Sam Second\"", 15)) << server.log();
  still_served("a caller's hang-up");

  auto last = SshWithPassword(server, "sam second", kPassword);
  ASSERT_TRUE(last->WaitFor(kMusicQuestion, 20)) << last->screen().Dump() << server.log();
  auto waiting = SshAskingPasswords(server, "127.0.0.6", "sleep 3; echo too-late", 1);
  usleep(500 * 1000);
  server.Signal(SIGTERM);
  const auto code = server.WaitExit(10);
  ASSERT_TRUE(code.has_value()) << server.log();
  EXPECT_EQ(*code, 0) << server.log();
  // The SSH player in a call was told before the hang-up.
  EXPECT_TRUE(last->WaitFor("The server is stopping; your wrestler is saved.", 5))
      << last->screen().Dump();
  EXPECT_TRUE(last->WaitExit(10).has_value());
  EXPECT_TRUE(waiting->WaitExit(10).has_value());
  EXPECT_EQ(slow->WaitExit(20), 255);
}

// The server's resident memory in KiB.
long ResidentKib(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  }
  return -1;
}

int CountAccounts(const std::filesystem::path& database) {
  sqlite3* db = nullptr;
  int count = -1;
  if (sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_exec(
        db, "SELECT count(*) FROM accounts",
        [](void* out, int, char** values, char**) {
          *static_cast<int*>(out) = std::stoi(values[0]);
          return 0;
        },
        &count, nullptr);
  }
  sqlite3_close(db);
  return count;
}

// A hostile crowd at the login: fifty connections left silent (and ten at the SSH port that
// never start the key exchange, and an SSH client slower with its password than the time
// limit), a 1 MB name, binary bytes, a flood of telnet negotiations
// from a client that never reads. A player registers and plays
// meanwhile; the server's memory stays flat, the silent ones are dropped at the login's time
// limit, and nothing of the crowd is stored. The crowd calls from 127.0.0.2: its failed
// logins hold back its own address, not the player's.
TEST(Server, AHostileCrowdAtTheLoginLeavesOthersServedAndNothingStored) {
  ServerProcess server("login_seconds = 5\nssh = 127.0.0.1:0");
  const int port = server.Port("telnet");
  ASSERT_NE(port, 0);
  const int ssh_port = server.Port("ssh");
  ASSERT_NE(ssh_port, 0);
  const long before = ResidentKib(server.pid());

  std::vector<int> silent;
  for (int i = 0; i < 50; ++i) silent.push_back(ConnectFrom("127.0.0.2", port));
  for (int i = 0; i < 10; ++i) silent.push_back(ConnectFrom("127.0.0.2", ssh_port));
  const int long_name = ConnectFrom("127.0.0.2", port);
  SendAll(long_name, std::string(1024 * 1024, 'A') + "\r");
  const int binary = ConnectFrom("127.0.0.2", port);
  std::string junk;
  for (int i = 0; i < 65536; ++i) junk.push_back(static_cast<char>((i * 7919) % 251));
  SendAll(binary, junk);
  const int flood = ConnectFrom("127.0.0.2", port);
  std::string negotiations;
  for (int i = 0; i < 200000; ++i) {
    negotiations += i % 2 == 0 ? "\xFF\xFD\x18"s : "\xFF\xFB\x1F"s;  // DO TTYPE, WILL NAWS
  }
  SendAll(flood, negotiations);
  // Past the key exchange, its password comes only after the login's time limit.
  auto slow_ssh = SshAskingPasswords(server, "127.0.0.2", "sleep 8; echo too-late", 3);

  auto player = Telnet(server);
  ASSERT_NO_FATAL_FAILURE(Register(*player, "Calm Player"));
  player->Type("Y");
  ASSERT_TRUE(player->WaitFor(kTitleText, 5)) << player->screen().Dump();
  const long during = ResidentKib(server.pid());
  // Argon2id's 64 MiB is handed back after the hash; the crowd holds next to nothing.
  EXPECT_LT(during - before, 16 * 1024) << "from " << before << " KiB to " << during << " KiB";

  // The silent ones are dropped at the login's time limit.
  EXPECT_TRUE(server.WaitForLog("login time-out from 127.0.0.2", 10));
  for (int fd : silent) {
    // Whatever the server said (its screen, its goodbye), then the end, within a bound.
    const timeval bound{5, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &bound, sizeof bound);
    char buffer[65536];
    ssize_t got = 0;
    while ((got = recv(fd, buffer, sizeof buffer, 0)) > 0) {
    }
    EXPECT_EQ(got, 0) << "still open after the time limit";
    close(fd);
  }
  for (int fd : {long_name, binary, flood}) close(fd);
  EXPECT_EQ(slow_ssh->WaitExit(15), 255);
  EXPECT_EQ(server.log().find(" (ssh)"), std::string::npos) << "a password checked after the limit";
  EXPECT_EQ(CountAccounts(server.data_folder() / "accounts.db"), 1);
}

// Connections reset while they still wait in the accept queue (the server stopped meanwhile)
// are accepted dead, more of them than there are places at the login: each one's session ends
// as it starts, and the next caller gets the login screen and plays.
TEST(Server, ConnectionsResetInTheAcceptQueueEachEndTheirSession) {
  ServerProcess server;
  const int port = server.Port("telnet");
  ASSERT_NE(port, 0);
  for (int round = 0; round < 3; ++round) {
    server.Signal(SIGSTOP);
    for (int i = 0; i < 100; ++i) {
      const int fd = ConnectFrom("127.0.0.1", port);
      const linger reset{1, 0};
      setsockopt(fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
      close(fd);
    }
    server.Signal(SIGCONT);
    // The queue is taken before the next round fills it again.
    usleep(300 * 1000);
  }
  auto player = Telnet(server);
  ASSERT_NO_FATAL_FAILURE(Register(*player, "After The Resets"));
  player->Type("Y");
  EXPECT_TRUE(player->WaitFor(kTitleText, 5)) << player->screen().Dump();
}

// Out of descriptors, the listener rests instead of spinning on accept(), says so once, and
// takes callers again once descriptors are free.
TEST(Server, OutOfDescriptorsTheListenerRestsAndTakesCallersAgain) {
  // Out of descriptors, UndefinedBehaviorSanitizer cannot open the pipe through which it reads
  // an object's type, and takes every type check it makes then for an invalid vptr.
  if (support::kSanitized) GTEST_SKIP() << "a sanitized server needs descriptors of its own";
  support::PlayFolder wrapper;
  wrapper.WriteFile("server.sh", "#!/bin/sh\nulimit -n 64\nexec "s + BRAWLTON_SERVER + " \"$@\"\n");
  std::filesystem::permissions(wrapper.PathOf("server.sh"), std::filesystem::perms::owner_all);
  ServerProcess server("", wrapper.PathOf("server.sh").string());
  const int port = server.Port("telnet");
  ASSERT_NE(port, 0);
  std::vector<int> crowd;
  for (int i = 0; i < 80; ++i) crowd.push_back(ConnectFrom("127.0.0.1", port));
  const std::string full = "telnet: cannot accept a connection (Too many open files)";
  ASSERT_TRUE(server.WaitForLog(full)) << server.log();
  const auto before = support::ReadProcCpu(server.pid());
  sleep(2);
  const auto after = support::ReadProcCpu(server.pid());
  ASSERT_TRUE(before && after);
  // Spinning on accept() takes most of a core; resting takes next to nothing.
  EXPECT_LT(after->exact_seconds - before->exact_seconds, 0.2);
  const std::string& log = server.log();
  EXPECT_EQ(log.find(full), log.rfind(full)) << log;
  for (int fd : crowd) close(fd);
  auto player = Telnet(server);
  EXPECT_TRUE(player->WaitFor("Your name: ", 10)) << player->screen().Dump();
  EXPECT_TRUE(server.WaitForLog("accepting connections again")) << server.log();
}

// A server that has written more than a pipe holds while the test was busy elsewhere (here a
// run of SIGHUPs, each a line) still takes the next caller: its log never waits for a reader.
TEST(Server, ALongLogNobodyReadMeanwhileLeavesTheServerTakingCallers) {
  ServerProcess server;
  ASSERT_NE(server.Port("telnet"), 0);
  for (int i = 0; i < 2000; ++i) {
    server.Signal(SIGHUP);
    usleep(200);
  }
  auto player = Telnet(server);
  EXPECT_TRUE(player->WaitFor("Your name: ", 10)) << player->screen().Dump();
  EXPECT_GT(server.log().size(), 64u * 1024) << "the log stayed within a pipe's room";
}

// `brawlton-server accounts ...` run as the sysop runs it beside the running server, with its
// answer and exit code.
support::Finished Accounts(ServerProcess& server, const std::string& words,
                           const std::string& typed = "") {
  return support::RunCommand("printf '%s' " + text::ShellWord(typed) + " | " +
                             text::ShellWord(BRAWLTON_SERVER) + " --config " +
                             text::ShellWord(server.config_file().string()) + " accounts " + words);
}

// Logs in on the login screen with `password` and waits for `then`.
template <typename Caller>
bool LogIn(Caller& caller, const std::string& name, const std::string& password,
           const std::string& then) {
  return caller.WaitFor("Your name: ", 10) && (caller.Type(name + "\r"), true) &&
         caller.WaitFor("Password: ", 5) && (caller.Type(password + "\r"), true) &&
         caller.WaitFor(then, 20);
}

// The sysop administers the accounts while the server runs: the list (plain and JSON), a lock
// that ends the locked player's running call and refuses his next logins on telnet and SSH, a
// reset password that works on telnet, SSH and the web page, a player's own change of password
// on the login screen, and a deletion that asks first and names brawlton-sysop for the
// wrestler. Names are typed in any case, as the login takes them.
TEST(Server, AccountsAreAdministeredWhileTheServerRuns) {
  const bool ssh = access("/usr/bin/sshpass", X_OK) == 0;
  ServerProcess server("nodes = 3\nssh = 127.0.0.1:0\nweb = 127.0.0.1:0\n");
  auto locked = Telnet(server);
  ASSERT_NO_FATAL_FAILURE(Register(*locked, "Lou Locked"));
  {
    auto other = Telnet(server);
    ASSERT_NO_FATAL_FAILURE(Register(*other, "Ray Reset"));
    other->HangUp();
  }
  ASSERT_TRUE(server.WaitForLog("call end node 2 \"Ray Reset\"", 15)) << server.log();

  support::Finished list = Accounts(server, "list");
  EXPECT_EQ(list.status, 0) << list.output;
  EXPECT_NE(list.output.find("Name        Created"), std::string::npos) << list.output;
  EXPECT_TRUE(
      std::regex_search(list.output, std::regex("Lou Locked  \\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d  "
                                                "\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d      1  no\n")))
      << list.output;
  list = Accounts(server, "list --json");
  EXPECT_TRUE(std::regex_search(
      list.output,
      std::regex(R"(\{"name": "Ray Reset", "created": "\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ", )"
                 R"("last_login": "[-0-9T:Z]+", "calls": 1, "locked": false\})")))
      << list.output;

  const std::size_t before_lock = server.log().size();
  support::Finished done = Accounts(server, "lock 'lou locked'");
  EXPECT_EQ(done.status, 0) << done.output;
  EXPECT_NE(done.output.find("Locked Lou Locked"), std::string::npos) << done.output;
  // The running call ends within the server's next look at the accounts.
  EXPECT_TRUE(server.WaitForLog("\"Lou Locked\" ended: the account is locked", 10, before_lock))
      << server.log();
  EXPECT_TRUE(server.WaitForLog("call end node 1 \"Lou Locked\"", 15, before_lock)) << server.log();
  locked->Drain(2);
  EXPECT_TRUE(locked->ended());
  {
    auto again = Telnet(server);
    EXPECT_TRUE(LogIn(*again, "LOU LOCKED", kPassword, "This account is locked."))
        << again->screen().Dump();
    again->Drain(1);
    EXPECT_TRUE(again->ended());
  }
  if (ssh) {
    auto refused = SshWithPassword(server, "lou locked", kPassword);
    EXPECT_TRUE(refused->WaitExit(15).has_value());
    EXPECT_TRUE(server.WaitForLog("(ssh) refused: the account is locked", 5, before_lock));
  }
  EXPECT_NE(Accounts(server, "show 'Lou Locked'").output.find("Locked:      yes"),
            std::string::npos);
  EXPECT_EQ(Accounts(server, "unlock 'Lou Locked'").status, 0);
  EXPECT_EQ(Accounts(server, "show 'Nobody Here'").status, 1);

  done = Accounts(server, "reset-password 'ray reset'");
  EXPECT_EQ(done.status, 0) << done.output;
  std::smatch shown;
  ASSERT_TRUE(std::regex_search(done.output, shown,
                                std::regex(": ([a-z2-9]{4}-[a-z2-9]{4}-[a-z2-9]{4})\n")))
      << done.output;
  const std::string reset = shown[1];
  {
    auto old = Telnet(server);
    EXPECT_TRUE(LogIn(*old, "Ray Reset", kPassword, "Wrong name or password."))
        << old->screen().Dump();
  }
  for (const std::string way : {"telnet", "ssh", "web"}) {
    SCOPED_TRACE(way);
    const std::size_t from = server.log().size();
    if (way == "telnet") {
      auto caller = Telnet(server);
      EXPECT_TRUE(LogIn(*caller, "ray reset", reset, kMusicQuestion)) << caller->screen().Dump();
      caller->HangUp();
    } else if (way == "ssh") {
      if (!ssh) continue;
      auto caller = SshWithPassword(server, "ray reset", reset);
      AnswerBoxQuestion(*caller);  // his first call over SSH
      EXPECT_TRUE(caller->WaitFor(kMusicQuestion, 20)) << caller->screen().Dump();
      caller->HangUp();
    } else {
      support::WebPlayer page(server.Port("web"));
      EXPECT_TRUE(LogIn(page, "Ray Reset", reset, kMusicQuestion)) << page.received;
    }
    EXPECT_TRUE(server.WaitForLog("call start node", 10, from));
    EXPECT_TRUE(server.WaitForLog("call end node", 15, from)) << server.log();
  }

  // The player changes his own password on the login screen.
  const std::string chosen = "my-own-choice-9";
  {
    auto caller = Telnet(server);
    ASSERT_TRUE(caller->WaitFor("type PASSWORD as your name", 10)) << caller->screen().Dump();
    ASSERT_TRUE(caller->WaitFor("Your name: ", 10));
    caller->Type("password\r");
    ASSERT_TRUE(caller->WaitFor("Your name: ", 5));
    caller->Type("Ray Reset\r");
    ASSERT_TRUE(caller->WaitFor("Your password now: ", 5));
    caller->Type(reset + "\r");
    ASSERT_TRUE(caller->WaitFor("The new password (at least 6 characters): ", 5));
    caller->Type(chosen + "\r");
    ASSERT_TRUE(caller->WaitFor("The new password once more: ", 5));
    caller->Type(chosen + "\r");
    ASSERT_TRUE(caller->WaitFor("Your password is changed.", 10)) << caller->screen().Dump();
    EXPECT_TRUE(LogIn(*caller, "Ray Reset", chosen, kMusicQuestion)) << caller->screen().Dump();
    caller->HangUp();
  }
  EXPECT_EQ(server.log().find(chosen), std::string::npos);
  EXPECT_EQ(server.log().find(reset), std::string::npos);

  done = Accounts(server, "delete 'Ray Reset'", "n\n");
  EXPECT_NE(done.output.find("[y/N] Nothing deleted."), std::string::npos) << done.output;
  done = Accounts(server, "delete 'RAY RESET' --yes");
  EXPECT_EQ(done.status, 0) << done.output;
  EXPECT_NE(done.output.find("brawlton-sysop --dir '" + server.game_folder().string() +
                             "' delete 'Ray Reset'"),
            std::string::npos)
      << done.output;
  EXPECT_EQ(Accounts(server, "show 'Ray Reset'").status, 1);
}

// Whether every byte of `wire` is plain ASCII (telnet's negotiations, 0xFF and the two bytes
// after it, aside): what reads the same in CP437 and in UTF-8.
bool PlainAscii(const std::string& wire) {
  for (std::size_t i = 0; i < wire.size(); ++i) {
    if (static_cast<unsigned char>(wire[i]) == 0xFF) {
      i += 2;
    } else if (static_cast<unsigned char>(wire[i]) >= 0x80) {
      return false;
    }
  }
  return true;
}

// One account, three ways in: telnet and SSH each ask the box question once and remember
// their own answer (UTF-8 on telnet, CP437 on SSH); the web page never asks; everything
// before the question is plain ASCII; CHARSET on the login screen asks it again and the new
// answer is kept for telnet only. A telnet client that names itself a BBS terminal is not asked.
TEST(Server, TheCharacterSetIsAskedOncePerWayInAndCanBeChosenAgain) {
  if (access("/usr/bin/sshpass", X_OK) != 0) GTEST_SKIP() << "no sshpass";
  ServerProcess server("ssh = 127.0.0.1:0\nweb = 127.0.0.1:0\n");
  const std::string name = "Cara Charset";
  const auto call_as = [&](const std::string& way, const std::string& charset, std::size_t from) {
    return server.WaitForLog("call start node 1 \"" + name + "\" " + way + " " + charset, 20, from);
  };
  const auto ended = [&](std::size_t from) {
    return server.WaitForLog("call end node 1 \"" + name + "\"", 15, from);
  };
  std::size_t from = 0;
  {
    auto caller = Telnet(server);
    ASSERT_NO_FATAL_FAILURE(Register(*caller, name, false));
    const std::string& wire = caller->wire();
    EXPECT_TRUE(PlainAscii(wire.substr(0, wire.find("Does this look like a box: "))));
    EXPECT_TRUE(call_as("telnet", "utf-8", from)) << server.log();
    caller->HangUp();
    ASSERT_TRUE(ended(from)) << server.log();
  }
  // Each way in: whether it asks, what is answered, what the call is in.
  struct Way {
    const char* what;
    const char* way;
    bool asks;
    const char* charset;
  };
  for (const Way& way : {Way{"telnet again: remembered", "telnet", false, "utf-8"},
                         Way{"the first SSH login asks", "ssh", true, "cp437"},
                         Way{"SSH again: remembered apart", "ssh", false, "cp437"},
                         Way{"the web page never asks", "web", false, "cp437"}}) {
    SCOPED_TRACE(way.what);
    from = server.log().size();
    if (way.way == std::string("web")) {
      support::WebPlayer page(server.Port("web"));
      EXPECT_TRUE(LogIn(page, name, kPassword, kMusicQuestion)) << page.received;
      EXPECT_EQ(page.received.find("(Y/N)"), std::string::npos);
      EXPECT_EQ(page.received.find("CHARSET"), std::string::npos);
      EXPECT_NE(page.received.find("\u2554"), std::string::npos);  // the frame's corner
      EXPECT_TRUE(call_as("web", way.charset, from)) << server.log();
      continue;  // the page closes as it goes
    }
    std::unique_ptr<support::PtyCall> ssh;
    std::unique_ptr<LineCaller> telnet;
    if (way.way == std::string("ssh")) {
      ssh = SshWithPassword(server, "cara charset", kPassword);
      if (way.asks) {
        ASSERT_NO_FATAL_FAILURE(AnswerBoxQuestion(*ssh, "Y"));
      }
      EXPECT_TRUE(ssh->WaitFor(kMusicQuestion, 20)) << ssh->screen().Dump();
    } else {
      telnet = Telnet(server);
      EXPECT_TRUE(LogIn(*telnet, "CARA CHARSET", kPassword, kMusicQuestion))
          << telnet->screen().Dump();
      EXPECT_EQ(telnet->wire().find("(Y/N)"), std::string::npos);
    }
    EXPECT_TRUE(call_as(way.way, way.charset, from)) << server.log();
    if (ssh) ssh->HangUp();
    if (telnet) telnet->HangUp();
    ASSERT_TRUE(ended(from)) << server.log();
  }
  ASSERT_TRUE(ended(from)) << server.log();

  // A BBS terminal that names itself (TTYPE) gets CP437 without the question; nothing of it is
  // remembered, so the next plain telnet client is in UTF-8 again.
  for (const std::string type : {"SyncTERM", ""}) {
    SCOPED_TRACE("terminal type \"" + type + "\"");
    from = server.log().size();
    LineCaller caller(server.Connect("telnet"), LineCaller::Protocol::kTelnet, true, type);
    EXPECT_TRUE(LogIn(caller, name, kPassword, kMusicQuestion)) << caller.screen().Dump();
    EXPECT_EQ(caller.wire().find("(Y/N)"), std::string::npos);
    EXPECT_TRUE(call_as("telnet", type.empty() ? "utf-8" : "cp437", from)) << server.log();
    caller.HangUp();
    ASSERT_TRUE(ended(from)) << server.log();
  }
  EXPECT_NE(server.log().find("on telnet: cp437 by the terminal type"), std::string::npos);

  // Chosen again at a telnet login: kept for telnet, SSH's answer as it was.
  from = server.log().size();
  {
    auto caller = Telnet(server);
    ASSERT_TRUE(caller->WaitFor("Type CHARSET as your name", 10)) << caller->screen().Dump();
    ASSERT_TRUE(caller->WaitFor("Your name: ", 5));
    caller->Type("charset\r");
    ASSERT_TRUE(LogIn(*caller, name, kPassword, "(Y/N)? ")) << caller->screen().Dump();
    caller->Type("Y\r");
    EXPECT_TRUE(caller->WaitFor(kMusicQuestion, 20)) << caller->screen().Dump();
    EXPECT_TRUE(call_as("telnet", "cp437", from)) << server.log();
    caller->HangUp();
    ASSERT_TRUE(ended(from)) << server.log();
  }
  from = server.log().size();
  {
    auto caller = Telnet(server);
    EXPECT_TRUE(LogIn(*caller, name, kPassword, kMusicQuestion)) << caller->screen().Dump();
    EXPECT_TRUE(call_as("telnet", "cp437", from)) << server.log();
    caller->HangUp();
    ASSERT_TRUE(ended(from)) << server.log();
  }
  // Over SSH: the user "charset" comes to the login screen, whose login asks again.
  from = server.log().size();
  {
    auto caller = SshWithPassword(server, "charset", "anything");
    ASSERT_TRUE(LogIn(*caller, name, kPassword, "(Y/N)? ")) << caller->screen().Dump();
    caller->Type("N\r");
    EXPECT_TRUE(call_as("ssh", "utf-8", from)) << server.log();
    caller->HangUp();
    ASSERT_TRUE(ended(from)) << server.log();
  }
  from = server.log().size();
  {
    auto caller = SshWithPassword(server, "cara charset", kPassword);
    EXPECT_TRUE(caller->WaitFor(kMusicQuestion, 20)) << caller->screen().Dump();
    EXPECT_TRUE(call_as("ssh", "utf-8", from)) << server.log();
    caller->HangUp();
    ASSERT_TRUE(ended(from)) << server.log();
  }
  EXPECT_NE(server.log().find("character set of \"Cara Charset\" on ssh: cp437"),
            std::string::npos);
  EXPECT_NE(server.log().find("character set of \"Cara Charset\" on telnet: cp437"),
            std::string::npos);
}

}  // namespace
