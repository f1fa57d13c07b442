// The web listener's figures.
#include "web_figures.h"

#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "call_scripts.h"
#include "echo_times.h"
#include "support/play_folder.h"
#include "support/proc_stats.h"
#include "support/program_call.h"
#include "support/server_process.h"
#include "web_caller.h"

namespace bench {
namespace {

using support::ReadKib;
using support::ReadProcCpu;

constexpr double kStepTimeout = 30;
constexpr char kPassword[] = "bench-password";

// A new player through the login screen, up to the door's ANSI query.
std::unique_ptr<WebCaller> RegisteredPlayer(support::ServerProcess& server,
                                            const std::string& name) {
  auto caller = std::make_unique<WebCaller>(server.Port("web"));
  const std::vector<ScriptStep> login = {{"Your name: ", "new\r"},
                                         {"Choose your name", name + "\r"},
                                         {"Choose a password", std::string(kPassword) + "\r"},
                                         {"once more", std::string(kPassword) + "\r"}};
  for (const ScriptStep& step : login) {
    if (!caller->WaitFor(step.text, kStepTimeout)) {
      throw std::runtime_error("the web player never saw \"" + step.text + "\"");
    }
    caller->Type(step.typed);
  }
  return caller;
}

double ServerCpu(const support::ServerProcess& server) {
  const auto cpu = ReadProcCpu(server.pid());
  if (!cpu) throw std::runtime_error("the server ended");
  return cpu->exact_seconds;
}

}  // namespace

void WebKeyToEcho(Table& table, int keys) {
  const double on_pty = DirectEchoMedian(keys);

  support::ServerProcess server("web = 127.0.0.1:0");
  auto caller = RegisteredPlayer(server, "Echo Bench");
  const double server_before = ServerCpu(server);
  const double over_web = Median(EchoTimes(*caller, keys));
  const double server_cpu = ServerCpu(server) - server_before;
  table.Add({"web: key-to-echo over the WebSocket (through the door's terminal), median",
             Fixed(over_web / on_pty, 2) + "x the pty's " + Ms(on_pty, 3) + " (" +
                 Ms(over_web - on_pty, 3) + " added)",
             "< 0.5 ms added", over_web - on_pty < 0.0005});
  table.Add(
      {"web: the server's CPU for the call, to the ring name and " + std::to_string(keys) + " keys",
       Ms(server_cpu, 1), "", std::nullopt});
}

void WebIdlePlayers(Table& table, int players, double seconds) {
  support::ServerProcess server("web = 127.0.0.1:0\nnodes = " + std::to_string(players) +
                                "\nlogin_seconds = 600");
  std::vector<std::unique_ptr<WebCaller>> callers;
  for (int i = 0; i < players; ++i) {
    callers.push_back(RegisteredPlayer(server, "Idle Player " + std::to_string(i + 1)));
  }
  for (auto& caller : callers) {
    if (!caller->WaitFor(kFirstQuestion, kStepTimeout)) {
      throw std::runtime_error("a web player never reached the first question");
    }
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  const double before = ServerCpu(server);
  const double start = Now();
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  const double used = ServerCpu(server) - before;
  const double share = used / (Now() - start);
  table.Add({"web: server CPU with " + std::to_string(players) + " players idle in their calls, " +
                 Fixed(seconds, 0) + " s",
             Fixed(share * 100, 3) + " % of a core (" + Ms(used, 2) + ")", "< 1 %", share < 0.01});
  const auto rss = ReadKib(server.pid(), "status", "VmRSS");
  table.Add({"web: server memory with them (VmRSS)", std::to_string(rss.value_or(0)) + " KiB", "",
             std::nullopt});
}

}  // namespace bench
