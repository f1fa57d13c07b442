// The real door on pseudo-terminals: each figure starts its own doors in fresh play folders,
// drives them with the scripted callers and reads the kernel's accounts of them.
#include "door_figures.h"

#include <poll.h>
#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <numeric>
#include <regex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "call_scripts.h"
#include "game/brt1/roster.h"
#include "pty_node.h"
#include "support/play_folder.h"
#include "support/proc_stats.h"

namespace bench {
namespace {

using support::PlayFolder;
using support::ProcCpu;
using support::ReadKib;
using support::ReadProcCpu;

constexpr double kStepTimeout = 30;  // the longest pause of a call is 8 s

double Percentile(std::vector<double> values, double fraction) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  std::size_t at =
      static_cast<std::size_t>(fraction * static_cast<double>(values.size() - 1) + 0.5);
  return values[std::min(at, values.size() - 1)];
}

// The last bytes of `bytes`, escapes and control bytes written as \xNN, for error messages.
std::string Printable(std::string_view bytes) {
  if (bytes.size() > 400) bytes = bytes.substr(bytes.size() - 400);
  std::string text;
  for (unsigned char c : bytes) {
    if (c >= 32 && c < 127) {
      text += static_cast<char>(c);
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      text += hex;
    }
  }
  return text;
}

double Seconds(const timeval& time) {
  return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) / 1e6;
}

double CpuSeconds(const struct rusage& usage) {
  return Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
}

void MakeCallFolder(const PlayFolder& folder) {
  folder.WriteCall();
  folder.CopyHelpFile();
}

NodeOptions CallOptions(const PlayFolder& folder) {
  return NodeOptions{folder.path(), {support::kConfigName}};
}

// Waits for a step's text and types its answer, for one door driven on its own.
void Play(PtyNode& node, const std::vector<ScriptStep>& steps) {
  for (const ScriptStep& step : steps) {
    if (!node.WaitFor(step.text, kStepTimeout)) {
      throw std::runtime_error("the door never sent \"" + step.text + "\"");
    }
    node.Type(step.typed);
  }
}

// Reads the node's output until the door has answered everything: a short quiet moment after
// the prompt, so the door is blocked in its wait before the measurement begins.
void Settle(PtyNode& node) { node.Drain(0.1); }

ProcCpu MustRead(const PtyNode& node) {
  std::optional<ProcCpu> cpu = ReadProcCpu(node.pid());
  if (!cpu) throw std::runtime_error("the door ended unexpectedly");
  return *cpu;
}

std::string CpuText(double exact, double stat) {
  return Ms(exact, 3) + " (ticks of /proc/pid/stat: " + Ms(stat, 0) + ")";
}

// The record of a returning caller, heavy enough for the ring.
std::string HeavyJohnSmith() {
  game::PlayerRecord record;
  record.name.Set("JOHN SMITH");
  record.height.Set("6'2''");
  record.age.Set("31");
  record.nickname.Set("THE HAMMER");
  record.weight = 300;
  game::RecordBytes bytes = game::EncodeRecord(record);
  return std::string(bytes.begin(), bytes.end());
}

// What a figure is measured on: the real door, or the floor door beside it.
enum class Subject { kDoor, kFloor };

// The subject started in `folder` (the door for a new caller), optionally under `wrapper` (a
// program that runs it, such as strace, given with its own arguments).
std::unique_ptr<PtyNode> Start(Subject subject, const PlayFolder& folder,
                               std::vector<std::string> wrapper = {}) {
  NodeOptions options{folder.path(), {}};
  if (subject == Subject::kDoor) {
    MakeCallFolder(folder);
    options.args = {support::kConfigName};
  } else {
    options.binary = FLOOR_BINARY;
  }
  if (!wrapper.empty()) {
    std::vector<std::string> args(wrapper.begin() + 1, wrapper.end());
    args.push_back(options.binary);
    args.insert(args.end(), options.args.begin(), options.args.end());
    options.binary = wrapper.front();
    options.args = args;
  }
  return std::make_unique<PtyNode>(options);
}

// The subject at a prompt that takes an answer of any length, settled: the door at the
// ring-name prompt of a new caller, the floor once it has asked its question.
std::unique_ptr<PtyNode> AtAnswerPrompt(Subject subject, const PlayFolder& folder,
                                        std::vector<std::string> wrapper = {}) {
  std::unique_ptr<PtyNode> node = Start(subject, folder, std::move(wrapper));
  if (subject == Subject::kDoor) {
    Play(*node, UpToRingName());
    if (!node->WaitFor(kRingNamePrompt, kStepTimeout)) throw std::runtime_error("no ring name");
  } else if (!node->WaitFor("\x1b[6n", kStepTimeout)) {
    throw std::runtime_error("the floor door asked nothing");
  }
  Settle(*node);
  return node;
}

// What the subject sends back for one typed key: the door's echo ends in NUL.
std::string EchoOf(Subject subject, char key) {
  return subject == Subject::kDoor ? std::string{key, '\0'} : std::string(1, key);
}

// Many doors driven from one poll() loop.
class Fleet {
 public:
  std::vector<std::unique_ptr<PtyNode>> nodes;

  // One poll() of at most `timeout_ms` over every door whose output goes on; pumps those with
  // something to read.
  void PumpAll(int timeout_ms) {
    std::vector<pollfd> fds;
    std::vector<PtyNode*> owners;
    for (auto& node : nodes) {
      if (node->output_ended()) continue;
      fds.push_back({node->master(), POLLIN, 0});
      owners.push_back(node.get());
    }
    if (fds.empty()) {
      poll(nullptr, 0, timeout_ms);
      return;
    }
    if (poll(fds.data(), fds.size(), timeout_ms) <= 0) return;
    for (std::size_t i = 0; i < fds.size(); ++i) {
      if (fds[i].revents != 0) owners[i]->Pump();
    }
  }

  // Reaps the doors that have closed their terminals; true when every door has exited.
  bool AllExited() {
    bool all = true;
    for (auto& node : nodes) {
      if (node->output_ended()) node->TryReap();
      all = all && !node->running();
    }
    return all;
  }

  // Plays on until every door has exited or `deadline` has passed; `each_pass` runs between
  // the polls.
  void RunToEnd(double deadline, const std::function<void()>& each_pass = {}) {
    while (!AllExited() && Now() < deadline) {
      if (each_pass) each_pass();
      PumpAll(50);
    }
  }
};

}  // namespace

namespace {

struct Idle {
  double cpu_half = 0, stat_half = 0, per_minute = 0, stat_per_minute = 0, half = 0, wall = 0;
  double switches_per_minute = 0;
  std::int64_t voluntary = 0, involuntary = 0;
};

Idle MeasureIdle(Subject subject, double seconds) {
  PlayFolder folder;
  std::unique_ptr<PtyNode> node = Start(subject, folder);
  const char* question = subject == Subject::kDoor ? kFirstQuestion : "\x1b[6n";
  if (!node->WaitFor(question, kStepTimeout)) throw std::runtime_error("no first question");
  Settle(*node);
  Idle idle;
  const double start = Now();
  const ProcCpu before = MustRead(*node);
  idle.half = std::min(30.0, seconds);
  node->Drain(start + idle.half - Now());
  const ProcCpu at_half = MustRead(*node);
  node->Drain(start + seconds - Now());
  const ProcCpu at_end = MustRead(*node);
  idle.wall = Now() - start;
  idle.cpu_half = at_half.exact_seconds - before.exact_seconds;
  idle.stat_half = at_half.stat_seconds - before.stat_seconds;
  idle.per_minute = (at_end.exact_seconds - before.exact_seconds) * 60.0 / idle.wall;
  idle.stat_per_minute = (at_end.stat_seconds - before.stat_seconds) * 60.0 / idle.wall;
  idle.voluntary = at_end.voluntary_switches - before.voluntary_switches;
  idle.involuntary = at_end.involuntary_switches - before.involuntary_switches;
  idle.switches_per_minute =
      static_cast<double>(idle.voluntary + idle.involuntary) * 60.0 / idle.wall;
  return idle;
}

}  // namespace

void IdleAtPrompt(Table& table, double seconds) {
  // Side by side, so that both see the same machine.
  Idle floor;
  std::thread floor_run([&] { floor = MeasureIdle(Subject::kFloor, seconds); });
  const Idle door = MeasureIdle(Subject::kDoor, seconds);
  floor_run.join();
  table.Add({"CPU while idle at a prompt, first " + Fixed(door.half, 0) + " s",
             CpuText(door.cpu_half, door.stat_half), "< 3 ms", door.cpu_half < 0.003,
             FloorText(Ms(floor.cpu_half, 3), door.cpu_half, floor.cpu_half)});
  table.Add({"CPU while idle at a prompt, " + Fixed(door.wall, 1) + " s, per minute",
             CpuText(door.per_minute, door.stat_per_minute), "< 6 ms", door.per_minute < 0.006,
             FloorText(Ms(floor.per_minute, 3), door.per_minute, floor.per_minute)});
  table.Add({"wake-ups while idle, per minute (context switches)",
             Fixed(door.switches_per_minute, 1) + " (" + std::to_string(door.voluntary) +
                 " voluntary, " + std::to_string(door.involuntary) + " involuntary in " +
                 Fixed(door.wall, 1) + " s)",
             "< 10", door.switches_per_minute < 10,
             FloorText(Fixed(floor.switches_per_minute, 1), door.switches_per_minute,
                       floor.switches_per_minute)});
}

namespace {

struct Echo {
  std::vector<double> latencies;
  double cpu_per_key = 0;
};

// Letters that no colour or position sequence holds.
constexpr char kLetters[] = "abcdeghijk";

Echo MeasureEcho(Subject subject, int keys) {
  PlayFolder folder;
  std::unique_ptr<PtyNode> node = AtAnswerPrompt(subject, folder);
  Echo echo;
  echo.latencies.reserve(static_cast<std::size_t>(keys));
  const ProcCpu before = MustRead(*node);
  for (int i = 0; i < keys; ++i) {
    const char key = kLetters[static_cast<std::size_t>(i) % (sizeof kLetters - 1)];
    const double start = Now();
    node->Type(std::string(1, key));
    if (!node->WaitFor(EchoOf(subject, key), 2)) {
      throw std::runtime_error("no echo of key " + std::to_string(i + 1));
    }
    echo.latencies.push_back(Now() - start);
  }
  const ProcCpu after = MustRead(*node);
  echo.cpu_per_key = (after.exact_seconds - before.exact_seconds) / keys;
  return echo;
}

// The polls of no time (looks at the carrier) for each of `keys` echoed keys, counted by
// strace from the first key on.
double LooksPerKey(Subject subject, int keys) {
  PlayFolder folder;
  const std::string trace = (folder.path() / "polls.trace").string();
  std::unique_ptr<PtyNode> node = AtAnswerPrompt(
      subject, folder, {"/usr/bin/strace", "-f", "-e", "trace=poll,ppoll,read", "-o", trace});
  for (int i = 0; i < keys; ++i) {
    const char key = i == 0 ? 'Q' : kLetters[static_cast<std::size_t>(i) % (sizeof kLetters - 1)];
    node->Type(std::string(1, key));
    if (!node->WaitFor(EchoOf(subject, key), 5)) throw std::runtime_error("no echo under strace");
  }
  node->Drain(0.1);
  node->Kill(SIGKILL);
  node->WaitExit(5);
  std::ifstream in(trace);
  static const std::regex zero_poll(R"(poll\(.*\], \d+, 0\) )");
  bool counting = false;
  long looks = 0;
  for (std::string line; std::getline(in, line);) {
    if (!counting && line.find("read(") != std::string::npos &&
        line.find("\"Q\"") != std::string::npos) {
      counting = true;
    }
    if (counting && std::regex_search(line, zero_poll)) ++looks;
  }
  if (!counting) throw std::runtime_error("strace saw no key read: " + trace);
  return static_cast<double>(looks) / keys;
}

}  // namespace

void KeyToEcho(Table& table, int keys) {
  const Echo floor = MeasureEcho(Subject::kFloor, keys);
  const Echo door = MeasureEcho(Subject::kDoor, keys);
  const double median = Percentile(door.latencies, 0.5);
  const double p99 = Percentile(door.latencies, 0.99);
  const double slowest = *std::max_element(door.latencies.begin(), door.latencies.end());
  const double floor_median = Percentile(floor.latencies, 0.5);
  const double floor_p99 = Percentile(floor.latencies, 0.99);
  const double floor_slowest = *std::max_element(floor.latencies.begin(), floor.latencies.end());
  table.Add({"key-to-echo latency, median of " + std::to_string(keys) + " keys", Ms(median, 3),
             "< 0.2 ms", median < 0.0002, FloorText(Ms(floor_median, 3), median, floor_median)});
  table.Add({"key-to-echo latency, 99th percentile", Ms(p99, 3), "< 1 ms", p99 < 0.001,
             FloorText(Ms(floor_p99, 3), p99, floor_p99)});
  table.Add({"key-to-echo latency, slowest", Ms(slowest, 3), "", std::nullopt,
             FloorText(Ms(floor_slowest, 3), slowest, floor_slowest)});
  table.Add(
      {"door CPU per echoed key", Fixed(door.cpu_per_key * 1e6, 1) + " us", "", std::nullopt,
       FloorText(Fixed(floor.cpu_per_key * 1e6, 1) + " us", door.cpu_per_key, floor.cpu_per_key)});
  const int traced = std::min(keys, 200);
  const double looks = LooksPerKey(Subject::kDoor, traced);
  const double floor_looks = LooksPerKey(Subject::kFloor, traced);
  table.Add({"looks at the carrier (polls of no time) per echoed key, " + std::to_string(traced) +
                 " keys under strace",
             Fixed(looks, 2), "<= 1", looks <= 1.0,
             FloorText(Fixed(floor_looks, 2), looks, floor_looks)});
}

void Flood(Table& table, int kib) {
  // The door at an answer without a length limit, the floor as ever: `kib` KiB typed as fast
  // as the line takes them, then ENTER (the door's answer ends, its next question comes; the
  // floor has sent everything back).
  const std::string chunk(1024, 'x');
  auto measure = [&](Subject subject) {
    PlayFolder folder;
    std::unique_ptr<PtyNode> node = AtAnswerPrompt(subject, folder);
    const ProcCpu before = MustRead(*node);
    for (int i = 0; i < kib; ++i) node->Type(chunk);
    node->Type("\r");
    const bool done =
        subject == Subject::kDoor ? node->WaitFor("lift weights?", 60) : node->WaitFor("\r", 60);
    if (!done) throw std::runtime_error("the flood was never taken");
    return MustRead(*node).exact_seconds - before.exact_seconds;
  };
  const double floor = measure(Subject::kFloor);
  const double door = measure(Subject::kDoor);
  table.Add({"door CPU for " + std::to_string(kib) + " KiB typed at an answer without a limit",
             Ms(door, 1), "< 100 ms a MiB", door * 1024.0 / kib < 0.1,
             FloorText(Ms(floor, 1), door, floor)});
}

void StartToQuery(Table& table, int runs) {
  auto measure = [&](Subject subject, std::vector<double>& to_query,
                     std::vector<double>& to_first) {
    PlayFolder folder;
    for (int i = 0; i < runs; ++i) {
      std::unique_ptr<PtyNode> node = Start(subject, folder);
      if (!node->WaitFor("\x1b[6n", kStepTimeout) || !node->query_at() || !node->first_byte_at()) {
        throw std::runtime_error("no ANSI query");
      }
      to_query.push_back(*node->query_at() - node->started_at());
      to_first.push_back(*node->first_byte_at() - node->started_at());
      node->Kill(SIGKILL);
      node->WaitExit(5);
    }
  };
  std::vector<double> to_query, to_first, floor_query, floor_first;
  measure(Subject::kFloor, floor_query, floor_first);
  measure(Subject::kDoor, to_query, to_first);
  const double median = Percentile(to_query, 0.5);
  const double slowest = *std::max_element(to_query.begin(), to_query.end());
  const double floor_median = Percentile(floor_query, 0.5);
  table.Add({"start (fork) to the ANSI query on the line, median of " + std::to_string(runs),
             Ms(median, 3) + " (slowest " + Ms(slowest, 3) + ")", "< 5 ms", median < 0.005,
             FloorText(Ms(floor_median, 3), median, floor_median)});
  const double first = Percentile(to_first, 0.5);
  const double floor_first_median = Percentile(floor_first, 0.5);
  table.Add({"start (fork) to the first byte on the line, median", Ms(first, 3), "", std::nullopt,
             FloorText(Ms(floor_first_median, 3), first, floor_first_median)});
}

void WholeCalls(Table& table, int repeats) {
  struct Call {
    std::string what;
    std::vector<ScriptStep> steps;
    bool heavy_roster;
  };
  const Call calls[] = {
      {"whole call CPU, new player (help page, enrols, one set of training)", NewPlayerCall(),
       false},
      {"whole call CPU, returning player (a match of ten holds, top ten shown)",
       ReturningPlayerCall(), true},
  };
  // Every call in its own folder, all played at the same time: the CPU time is each process's
  // own, and the pauses of the calls overlap.
  std::vector<std::unique_ptr<PlayFolder>> folders;
  std::vector<const Call*> kinds;
  Fleet fleet;
  for (int repeat = 0; repeat < repeats; ++repeat) {
    for (const Call& call : calls) {
      auto folder = std::make_unique<PlayFolder>();
      MakeCallFolder(*folder);
      if (call.heavy_roster) folder->WriteFile(game::kRosterFile, HeavyJohnSmith());
      auto node = std::make_unique<PtyNode>(CallOptions(*folder));
      node->SetScript(call.steps);
      fleet.nodes.push_back(std::move(node));
      folders.push_back(std::move(folder));
      kinds.push_back(&call);
    }
  }
  std::int64_t peak_hwm = 0;
  std::int64_t peak_pss = 0;
  double last_sample = 0;
  fleet.RunToEnd(Now() + 180, [&] {
    if (Now() - last_sample < 0.1) return;
    last_sample = Now();
    for (auto& node : fleet.nodes) {
      if (!node->running()) continue;
      peak_hwm = std::max(peak_hwm, ReadKib(node->pid(), "status", "VmHWM").value_or(0));
      peak_pss = std::max(peak_pss, ReadKib(node->pid(), "smaps_rollup", "Pss").value_or(0));
    }
  });
  std::int64_t peak_kib = 0;
  for (const Call& call : calls) {
    std::vector<double> cpu;
    std::vector<double> wall;
    for (std::size_t i = 0; i < fleet.nodes.size(); ++i) {
      if (kinds[i] != &call) continue;
      PtyNode& node = *fleet.nodes[i];
      if (node.running() || !node.ScriptDone() || node.TryReap() != 0) {
        throw std::runtime_error("a call did not end normally; waiting for \"" +
                                 node.PendingStep() + "\" after " + Printable(node.SinceTyped()));
      }
      cpu.push_back(CpuSeconds(node.usage()));
      wall.push_back(node.ended_at() - node.started_at());
      peak_kib = std::max<std::int64_t>(peak_kib, node.usage().ru_maxrss);
    }
    const double median = Percentile(cpu, 0.5);
    table.Add({call.what,
               Ms(median, 2) + " (median of " + std::to_string(cpu.size()) + "; most " +
                   Ms(*std::max_element(cpu.begin(), cpu.end()), 2) + ") in " +
                   Fixed(Percentile(wall, 0.5), 1) + " s of wall time",
               "< 20 ms", median < 0.020});
  }
  auto mib = [](std::int64_t kib) { return Fixed(static_cast<double>(kib) / 1024.0, 2) + " MiB"; };
  table.Add({"peak memory of one door process (resident: ru_maxrss)",
             mib(peak_kib) + " (VmHWM seen " + mib(peak_hwm) +
                 "; most of it shared library pages: its own share, Pss, at most " + mib(peak_pss) +
                 ")",
             "< 4 MiB", peak_kib < 4 * 1024});
}

void ManyNodes(Table& table, int nodes, double parked_seconds) {
  // One descriptor per node's master, and a few more.
  struct rlimit files {};
  getrlimit(RLIMIT_NOFILE, &files);
  files.rlim_cur = files.rlim_max;
  setrlimit(RLIMIT_NOFILE, &files);

  PlayFolder folder;
  folder.CopyHelpFile();
  Fleet fleet;
  auto& started = fleet.nodes;
  std::string why_fewer;
  auto pump_all = [&](int timeout_ms) { fleet.PumpAll(timeout_ms); };
  for (int n = 1; n <= nodes; ++n) {
    char name[16];
    std::snprintf(name, sizeof name, "NODE%d", n);
    std::filesystem::create_directory(folder.PathOf(name));
    support::DoorSys door_sys;
    door_sys.node_number = n;
    char caller[32];
    std::snprintf(caller, sizeof caller, "Caller %04d", n);
    door_sys.user_name = caller;
    folder.WriteDoorSys(door_sys, std::string(name) + "/DOOR.SYS");
    std::string config = std::string(name) + ".CFG";
    folder.WriteFile(config, std::string(name) + "/DOOR.SYS\r\nThe Test Board\r\nSam\r\nSysop\r\n");
    try {
      started.push_back(std::make_unique<PtyNode>(NodeOptions{folder.path(), {config}}));
    } catch (const std::exception& error) {
      why_fewer = error.what();
      break;
    }
    pump_all(0);  // answer the ANSI queries of the nodes started so far at once
  }
  const int count = static_cast<int>(started.size());

  // Parked: every door at the first question and blocked in its wait.
  const double park_deadline = Now() + 60;
  auto parked = [&] {
    return std::all_of(started.begin(), started.end(),
                       [](const auto& node) { return node->Arrived(kFirstQuestion); });
  };
  while (!parked() && Now() < park_deadline) pump_all(50);
  if (!parked()) throw std::runtime_error("not every node reached the first question");
  const double settle_end = Now() + 0.5;
  while (Now() < settle_end) pump_all(50);

  auto total_cpu = [&] {
    ProcCpu sum;
    for (auto& node : started) {
      ProcCpu cpu = MustRead(*node);
      sum.exact_seconds += cpu.exact_seconds;
      sum.stat_seconds += cpu.stat_seconds;
      sum.voluntary_switches += cpu.voluntary_switches;
      sum.involuntary_switches += cpu.involuntary_switches;
    }
    return sum;
  };
  const double park_start = Now();
  const ProcCpu before = total_cpu();
  while (Now() < park_start + parked_seconds) {
    pump_all(static_cast<int>(std::max(1.0, (park_start + parked_seconds - Now()) * 1000)));
  }
  const ProcCpu after = total_cpu();
  const double park_wall = Now() - park_start;
  std::int64_t parked_pss = 0;
  for (auto& node : started) parked_pss += ReadKib(node->pid(), "smaps_rollup", "Pss").value_or(0);
  const double share = (after.exact_seconds - before.exact_seconds) / park_wall;

  // All answering at once: the first answer typed to every node, then each plays on.
  const double answer_start = Now();
  for (auto& node : started) {
    node->SetScript(QuickNewPlayerCall());
    node->Pump();
  }
  fleet.RunToEnd(answer_start + 300);
  const double answer_wall = Now() - answer_start;

  int completed = 0;
  double call_cpu = 0;
  for (auto& node : started) {
    if (!node->running() && node->TryReap() == 0 && node->ScriptDone()) ++completed;
    call_cpu += CpuSeconds(node->usage());
  }
  std::string roster = folder.ReadFile(game::kRosterFile);
  std::set<std::string> names;
  for (std::size_t at = 0; at + game::kRecordSize <= roster.size(); at += game::kRecordSize) {
    names.insert(roster.substr(at, 25));
  }
  const std::size_t records = roster.size() / game::kRecordSize;

  std::string reached = std::to_string(count) + " of " + std::to_string(nodes) + " started";
  if (!why_fewer.empty()) reached += " (stopped: " + why_fewer + ")";
  table.Add({"many nodes: " + std::to_string(count) + " doors parked at a prompt, total CPU over " +
                 Fixed(park_wall, 1) + " s",
             Fixed(share * 100, 3) + "% of one core (" +
                 Ms(after.exact_seconds - before.exact_seconds, 1) + "; " +
                 std::to_string(after.Switches() - before.Switches()) + " wake-ups; memory " +
                 Fixed(static_cast<double>(parked_pss) / 1024.0, 0) + " MiB Pss in all); " +
                 reached,
             "< 1% of one core", share < 0.01 && count == nodes});
  table.Add({"many nodes: all answering at once, calls completed (exit 0, script done)",
             std::to_string(completed) + " of " + std::to_string(count) + " in " +
                 Fixed(answer_wall, 1) + " s; roster " + std::to_string(records) + " records, " +
                 std::to_string(names.size()) + " names; " + Ms(call_cpu / count, 2) +
                 " CPU a call",
             "every call",
             completed == count && records == names.size() && static_cast<int>(records) == count});
}

}  // namespace bench
