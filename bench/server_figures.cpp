// brawlton-server's figures: the real server and door, real clients (the tests' telnet
// client, OpenSSH through sshpass, raw rlogin sockets).
#include "server_figures.h"

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "call_scripts.h"
#include "echo_times.h"
#include "server/accounts.h"
#include "support/line_caller.h"
#include "support/login_flood.h"
#include "support/play_folder.h"
#include "support/proc_stats.h"
#include "support/program_call.h"
#include "support/server_process.h"

namespace bench {
namespace {

using namespace std::string_literals;
using support::ReadKib;
using support::ReadProcCpu;
constexpr double kStepTimeout = 30;
const std::string kPassword = "bench-password";

void Register(support::LineCaller& caller, const std::string& name) {
  for (const auto& [text, typed] :
       std::vector<std::pair<std::string, std::string>>{{"Your name: ", "new\r"},
                                                        {"Choose your name", name + "\r"},
                                                        {"Choose a password", kPassword + "\r"},
                                                        {"once more", kPassword + "\r"},
                                                        {"(Y/N)? ", "Y\r"}}) {
    if (!caller.WaitFor(text, kStepTimeout)) throw std::runtime_error("no \"" + text + "\"");
    caller.Type(typed);
  }
}

std::string Ratio(double through, double direct) {
  return Fixed(through / direct, 2) + "x the pty's " + Ms(direct, 3);
}

}  // namespace

void ServerKeyToEcho(Table& table, int keys) {
  const double on_pty = DirectEchoMedian(keys);

  support::ServerProcess server("ssh = 127.0.0.1:0");
  support::LineCaller telnet(server.Connect("telnet"), support::LineCaller::Protocol::kTelnet);
  Register(telnet, "Bench Telnet");
  const double over_telnet = Median(EchoTimes(telnet, keys));
  table.Add({"server: key-to-echo over telnet (socket handed over), median",
             Ratio(over_telnet, on_pty), "nothing measurable added",
             over_telnet - on_pty < 0.0001});

  support::PtyOptions ssh_options;
  ssh_options.binary = "/usr/bin/sshpass";
  ssh_options.args = {"-p",       kPassword,
                      "ssh",      "-tt",
                      "-o",       "StrictHostKeyChecking=no",
                      "-o",       "UserKnownHostsFile=/dev/null",
                      "-o",       "LogLevel=ERROR",
                      "-p",       std::to_string(server.Port("ssh")),
                      "-l",       "Bench Telnet",
                      "127.0.0.1"};
  telnet.HangUp();
  if (!server.WaitForLog("call end node 1", 20)) throw std::runtime_error("telnet call hung");
  support::PtyCall ssh(server.folder(), ssh_options);
  // The first SSH login asks the box question once.
  if (!ssh.WaitFor("(Y/N)? ", kStepTimeout)) throw std::runtime_error("no box question on SSH");
  ssh.Type("Y\r");
  const double over_ssh = Median(EchoTimes(ssh, keys));
  table.Add({"server: key-to-echo over SSH (through the door's terminal), median",
             Ratio(over_ssh, on_pty), "< 0.3 ms added", over_ssh - on_pty < 0.0003});
}

void ServerIdleCalls(Table& table, int calls, double seconds) {
  support::ServerProcess server("rlogin = 127.0.0.1:0\nrlogin_allow = 127.0.0.1\nnodes = " +
                                std::to_string(calls));
  const int port = server.Port("rlogin");
  if (port == 0) throw std::runtime_error("no rlogin listener");
  const auto rss_before = ReadKib(server.pid(), "status", "VmRSS");
  std::vector<std::unique_ptr<support::LineCaller>> callers;
  for (int i = 0; i < calls; ++i) {
    auto caller = std::make_unique<support::LineCaller>(server.Connect("rlogin"),
                                                        support::LineCaller::Protocol::kRaw);
    caller->SendRaw("\0\0BENCH/Idle "s + std::to_string(i) + "\0ansi/38400\0"s);
    callers.push_back(std::move(caller));
  }
  for (auto& caller : callers) {
    if (!caller->WaitFor(kFirstQuestion, 60)) throw std::runtime_error("an idle call never began");
  }
  for (auto& caller : callers) caller->Drain(0.01);
  const auto before = ReadProcCpu(server.pid());
  ::sleep(static_cast<unsigned>(seconds));
  const auto after = ReadProcCpu(server.pid());
  const auto rss_after = ReadKib(server.pid(), "status", "VmRSS");
  if (!before || !after || !rss_before || !rss_after) throw std::runtime_error("server gone");
  const double share = (after->exact_seconds - before->exact_seconds) / seconds;
  table.Add(
      {"server: CPU with " + std::to_string(calls) + " idle calls over " + Fixed(seconds, 0) + " s",
       Fixed(share * 100, 3) + " % of a core", "< 1 %", share < 0.01});
  const double per_call = static_cast<double>(*rss_after - *rss_before) / calls;
  table.Add({"server: memory per idle call (besides the door)", Fixed(per_call, 1) + " KiB",
             "< 64 KiB", per_call < 64});
}

void ServerLogins(Table& table, int logins) {
  support::PlayFolder folder;
  server::AccountStore store(folder.PathOf("accounts.db"));
  if (!store.Register("Bench Login", kPassword, server::Charset::kCp437)) {
    throw std::runtime_error("no account");
  }
  const double start = Now();
  for (int i = 0; i < logins; ++i) {
    if (!store.Login("Bench Login", kPassword)) throw std::runtime_error("login refused");
  }
  const double each = (Now() - start) / logins;
  table.Add({"server: logins a second on one core (Argon2id, 2 passes, 64 MiB)",
             Fixed(1 / each, 1) + " (" + Ms(each, 1) + " each)", "", std::nullopt});
}

void ServerLoginDuringFlood(Table& table, int per_second) {
  support::ServerProcess server;
  {
    support::LineCaller owner(server.Connect("telnet"), support::LineCaller::Protocol::kTelnet);
    Register(owner, "Bench Steady");
    if (!owner.WaitFor(kFirstQuestion, kStepTimeout)) throw std::runtime_error("no first question");
  }
  const auto before = ReadProcCpu(server.pid());
  const double flood_start = Now();
  double took = 0;
  int sent = 0;
  {
    support::LoginFlood flood(server.Port("telnet"), "127.0.0.66", per_second);
    ::sleep(2);  // the flood at its full rate
    const double start = Now();
    support::LineCaller player(server.Connect("telnet"), support::LineCaller::Protocol::kTelnet);
    if (!player.WaitFor("Your name: ", 60)) throw std::runtime_error("no login screen");
    player.Type("Bench Steady\r" + kPassword + "\r");
    if (!player.WaitFor(kFirstQuestion, 60)) throw std::runtime_error("the login never came");
    took = Now() - start;
    ::sleep(2);
    sent = flood.sent();
  }
  const double flood_seconds = Now() - flood_start;
  const auto after = ReadProcCpu(server.pid());
  if (!before || !after) throw std::runtime_error("server gone");
  table.Add({"server: a player's login beside " + std::to_string(per_second) +
                 " wrong logins a second from another address",
             Fixed(took, 2) + " s", "< 5 s", took < 5});
  table.Add({"server: its CPU during that flood (" + std::to_string(sent) + " wrong logins in " +
                 Fixed(flood_seconds, 1) + " s)",
             Fixed((after->exact_seconds - before->exact_seconds) / flood_seconds * 100, 1) +
                 " % of a core",
             "", std::nullopt});
}

}  // namespace bench
