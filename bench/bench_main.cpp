// door_bench: measures the door and prints one Markdown table of figures, goals and whether
// each goal was met, headed by the machine it ran on. Progress and Google Benchmark's own
// report go to stderr, the table to stdout.
//
//   door_bench [--only=idle,echo,flood,start,calls,nodes,scale,server,web,league]
//              [--idle-seconds=60]
//              [--keys=1000] [--flood-kib=1024] [--starts=20] [--repeats=3] [--nodes=500]
//              [--park-seconds=60] [--server-calls=200] [--server-keys=100] [--web-players=100]
//              [--benchmark_... flags]
//   door_bench --only=scale-server [--scale-typing=200] [--scale-idle=2000]
//              [--scale-seconds=60] [--scale-rounds=2] [--scale-burst=100]
//              [--scale-ways=telnet-pc,telnet-utf8,ssh,web]
// (the server at scale beside its peers runs only when named: it takes a quarter of an hour)
#include <sys/utsname.h>
#include <unistd.h>

#include <exception>
#include <fstream>
#include <iostream>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "door_figures.h"
#include "league_figures.h"
#include "scale_bench.h"
#include "scale_server.h"
#include "server_figures.h"
#include "table.h"
#include "web_figures.h"

namespace {

std::string CpuModel() {
  std::ifstream in("/proc/cpuinfo");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("model name", 0) == 0) {
      std::size_t colon = line.find(':');
      if (colon != std::string::npos) return line.substr(colon + 2);
    }
  }
  return "unknown";
}

std::string FirstLine(const char* path) {
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  return line;
}

struct Options {
  std::set<std::string> only;
  double idle_seconds = 60;
  int keys = 1000;
  int flood_kib = 1024;
  int starts = 20;
  int repeats = 3;
  int nodes = 500;
  double park_seconds = 60;
  int server_calls = 200;
  int server_keys = 100;
  int web_players = 100;
  bench::ScaleServerOptions scale_server;
  std::vector<char*> benchmark_args;
  bool Wants(const std::string& part) const { return only.empty() || only.count(part) != 0; }
};

Options Parse(int argc, char** argv) {
  Options options;
  options.benchmark_args.push_back(argv[0]);
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    auto value = [&](const std::string& name) -> std::optional<std::string> {
      if (arg.rfind(name + "=", 0) != 0) return std::nullopt;
      return arg.substr(name.size() + 1);
    };
    if (auto only = value("--only")) {
      std::stringstream parts(*only);
      for (std::string part; std::getline(parts, part, ',');) options.only.insert(part);
    } else if (auto idle = value("--idle-seconds")) {
      options.idle_seconds = std::stod(*idle);
    } else if (auto keys = value("--keys")) {
      options.keys = std::stoi(*keys);
    } else if (auto flood = value("--flood-kib")) {
      options.flood_kib = std::stoi(*flood);
    } else if (auto starts = value("--starts")) {
      options.starts = std::stoi(*starts);
    } else if (auto repeats = value("--repeats")) {
      options.repeats = std::stoi(*repeats);
    } else if (auto nodes = value("--nodes")) {
      options.nodes = std::stoi(*nodes);
    } else if (auto park = value("--park-seconds")) {
      options.park_seconds = std::stod(*park);
    } else if (auto server_calls = value("--server-calls")) {
      options.server_calls = std::stoi(*server_calls);
    } else if (auto server_keys = value("--server-keys")) {
      options.server_keys = std::stoi(*server_keys);
    } else if (auto players = value("--web-players")) {
      options.web_players = std::stoi(*players);
    } else if (auto typing = value("--scale-typing")) {
      options.scale_server.typing = std::stoi(*typing);
    } else if (auto idle_players = value("--scale-idle")) {
      options.scale_server.idle = std::stoi(*idle_players);
    } else if (auto window = value("--scale-seconds")) {
      options.scale_server.seconds = std::stod(*window);
    } else if (auto rounds = value("--scale-rounds")) {
      options.scale_server.rounds = std::stoi(*rounds);
    } else if (auto burst = value("--scale-burst")) {
      options.scale_server.burst = std::stoi(*burst);
    } else if (auto ways = value("--scale-ways")) {
      std::stringstream parts(*ways);
      for (std::string way; std::getline(parts, way, ',');) options.scale_server.ways.insert(way);
    } else {
      options.benchmark_args.push_back(argv[i]);
    }
  }
  return options;
}

}  // namespace

int main(int argc, char** argv) {
  Options options = Parse(argc, argv);
  bench::Table table;
  bool failed = false;
  auto part = [&](const std::string& name, const auto& measure) {
    if (!options.Wants(name)) return;
    std::cerr << "door_bench: " << name << " ..." << std::endl;
    try {
      measure();
    } catch (const std::exception& error) {
      failed = true;
      table.Add({name + ": could not be measured", error.what(), "", false});
    }
  };
  part("idle", [&] { bench::IdleAtPrompt(table, options.idle_seconds); });
  part("echo", [&] { bench::KeyToEcho(table, options.keys); });
  part("flood", [&] { bench::Flood(table, options.flood_kib); });
  part("start", [&] { bench::StartToQuery(table, options.starts); });
  part("calls", [&] { bench::WholeCalls(table, options.repeats); });
  part("nodes", [&] { bench::ManyNodes(table, options.nodes, options.park_seconds); });
  part("server", [&] {
    bench::ServerKeyToEcho(table, options.server_keys);
    bench::ServerIdleCalls(table, options.server_calls, options.idle_seconds);
    bench::ServerLogins(table, 20);
    bench::ServerLoginDuringFlood(table, 1000);
  });
  part("web", [&] {
    bench::WebKeyToEcho(table, options.keys);
    bench::WebIdlePlayers(table, options.web_players, options.idle_seconds);
  });
  part("league", [&] {
    bench::LeagueHubImport(table, 1000, 1000);
    bench::LeagueMemberPacket(table, 10000);
  });
  if (options.only.count("scale-server") != 0) {
    part("scale-server", [&] { bench::ScaleServer(table, options.scale_server); });
  }
  part("scale", [&] {
    bench::ScaleFigures(table, static_cast<int>(options.benchmark_args.size()),
                        options.benchmark_args.data());
  });

  utsname system{};
  uname(&system);
  std::cout << "Machine: " << sysconf(_SC_NPROCESSORS_ONLN) << " CPUs (nproc), " << CpuModel()
            << ", Linux " << system.release << ", pty max " << FirstLine("/proc/sys/kernel/pty/max")
            << ", load average at the end " << FirstLine("/proc/loadavg").substr(0, 14) << "\n\n";
  table.Print(std::cout);
  std::cout << "\n" << (table.AllMet() ? "Every goal met." : "Some goals missed (**no**).") << "\n";
  return failed ? 1 : 0;
}
