// The scale benchmark of the server and its peers: the paths, the phases and the figures.
#include "scale_server.h"

#include <dirent.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "pty_node.h"
#include "scale_players.h"
#include "server/accounts.h"
#include "support/play_folder.h"
#include "support/server_process.h"

namespace bench {
namespace {

constexpr char kPassword[] = "bench-password";
constexpr char kDoorsFirstBytes[] = "\x1b[6n";
// A busy server's answer to a login (its queue of password checks is full): the player
// types the name again, as a caller would.
constexpr char kTryAgain[] = "try again in a moment";
constexpr double kReadySeconds = 300;  // the most a crowd may take to be in its calls
constexpr int kMostNodes = 999;
// Callers at the login at once: a crowd comes in a few dozen at a time; a burst all at once.
constexpr std::size_t kLoginsAtOnce = 32;

// --- the processes of a path ------------------------------------------------------------

struct ProcInfo {
  pid_t parent = 0;
  std::string name;
};

std::map<pid_t, ProcInfo> AllProcesses() {
  std::map<pid_t, ProcInfo> all;
  DIR* proc = opendir("/proc");
  if (proc == nullptr) return all;
  while (dirent* entry = readdir(proc)) {
    const pid_t pid = static_cast<pid_t>(std::atoi(entry->d_name));
    if (pid <= 0) continue;
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(in, line)) continue;
    const std::size_t open = line.find('(');
    const std::size_t close = line.rfind(')');
    if (open == std::string::npos || close == std::string::npos) continue;
    ProcInfo info;
    info.name = line.substr(open + 1, close - open - 1);
    std::istringstream rest(line.substr(close + 2));
    std::string state;
    rest >> state >> info.parent;
    all[pid] = info;
  }
  closedir(proc);
  return all;
}

// The path's processes: `roots` and everything they started, the doors left out (every path
// runs the same floor door, which is not the path's cost).
std::vector<pid_t> PathProcesses(const std::vector<pid_t>& roots) {
  const auto all = AllProcesses();
  const std::set<pid_t> root_set(roots.begin(), roots.end());
  std::vector<pid_t> found;
  for (const auto& [pid, info] : all) {
    if (info.name == "floor_door") continue;
    for (pid_t at = pid; at > 1;) {
      if (root_set.count(at) != 0) {
        found.push_back(pid);
        break;
      }
      const auto up = all.find(at);
      if (up == all.end()) break;
      at = up->second.parent;
    }
  }
  return found;
}

// CPU seconds of every thread of the processes (the schedulers' exact run time).
double CpuSeconds(const std::vector<pid_t>& pids) {
  double total = 0;
  for (pid_t pid : pids) {
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    DIR* dir = opendir(tasks.c_str());
    if (dir == nullptr) continue;
    while (dirent* entry = readdir(dir)) {
      if (entry->d_name[0] == '.') continue;
      std::ifstream in(tasks + "/" + entry->d_name + "/schedstat");
      double nanoseconds = 0;
      if (in >> nanoseconds) total += nanoseconds / 1e9;
    }
    closedir(dir);
  }
  return total;
}

// The processes' share of the memory they map, in KiB (Pss: shared pages divided among them).
double PssKib(const std::vector<pid_t>& pids) {
  double total = 0;
  for (pid_t pid : pids) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/smaps_rollup");
    std::string line;
    while (std::getline(in, line)) {
      if (line.rfind("Pss:", 0) == 0) {
        total += std::stod(line.substr(4));
        break;
      }
    }
  }
  return total;
}

// --- the peers --------------------------------------------------------------------------

int FreePort() {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t length = sizeof address;
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  close(fd);
  return ntohs(address.sin_port);
}

bool Installed(const char* path) { return access(path, X_OK) == 0; }

// A peer's listener, a process group of its own, ended with it.
class Peer {
 public:
  Peer(std::vector<std::string> argv, int port) : port_(port) {
    pid_ = fork();
    if (pid_ == 0) {
      setpgid(0, 0);
      const int null_fd = open("/dev/null", O_RDWR);
      dup2(null_fd, 0);
      dup2(null_fd, 1);
      dup2(null_fd, 2);
      std::vector<char*> args;
      for (std::string& arg : argv) args.push_back(arg.data());
      args.push_back(nullptr);
      execv(args[0], args.data());
      _exit(127);
    }
    // Listening once a connection is taken.
    for (int i = 0; i < 100; ++i) {
      const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
      sockaddr_in address{};
      address.sin_family = AF_INET;
      address.sin_port = htons(static_cast<std::uint16_t>(port));
      address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      const bool up = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
      close(fd);
      if (up) return;
      usleep(50 * 1000);
    }
    throw std::runtime_error("the peer " + argv[0] + " never listened");
  }
  ~Peer() {
    kill(-pid_, SIGTERM);
    usleep(200 * 1000);
    kill(-pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  Peer(const Peer&) = delete;
  Peer& operator=(const Peer&) = delete;
  pid_t pid() const { return pid_; }
  int port() const { return port_; }

 private:
  pid_t pid_ = -1;
  int port_ = 0;
};

std::string UserName() {
  const passwd* user = getpwuid(getuid());
  return user != nullptr ? user->pw_name : "root";
}

// OpenSSH's sshd on a port of its own: key logins only, every call the ForceCommand.
struct SshdPeer {
  support::PlayFolder folder;
  std::unique_ptr<Peer> peer;
  std::string client_key;

  SshdPeer() {
    const std::string dir = folder.path().string();
    client_key = dir + "/client";
    const std::string keygen = "ssh-keygen -q -t ed25519 -N '' -f ";
    if (std::system((keygen + dir + "/host").c_str()) != 0 ||
        std::system((keygen + client_key).c_str()) != 0) {
      throw std::runtime_error("ssh-keygen failed");
    }
    std::filesystem::copy_file(client_key + ".pub", dir + "/authorized_keys");
    const int port = FreePort();
    folder.WriteFile("sshd_config",
                     "Port " + std::to_string(port) + "\nListenAddress 127.0.0.1\nHostKey " + dir +
                         "/host\nPidFile none\nUsePAM no\nPermitRootLogin yes\n"
                         "PasswordAuthentication no\nKbdInteractiveAuthentication no\n"
                         "AuthorizedKeysFile " +
                         dir +
                         "/authorized_keys\nStrictModes no\n"
                         "ForceCommand " FLOOR_BINARY
                         "\nMaxStartups 2000\nMaxSessions 10\n"
                         "PrintMotd no\nPrintLastLog no\nUseDNS no\nLogLevel ERROR\n");
    std::filesystem::create_directories("/run/sshd");
    peer = std::make_unique<Peer>(
        std::vector<std::string>{"/usr/sbin/sshd", "-D", "-f", dir + "/sshd_config"}, port);
  }
  std::vector<std::string> Client(int i) const {
    return {"/usr/bin/ssh",
            "-tt",
            "-i",
            client_key,
            "-o",
            "IdentitiesOnly=yes",
            "-o",
            "StrictHostKeyChecking=no",
            "-o",
            "UserKnownHostsFile=/dev/null",
            "-o",
            "LogLevel=ERROR",
            "-b",
            CallerAddress(i),
            "-p",
            std::to_string(peer->port()),
            UserName() + "@127.0.0.1"};
  }
};

std::unique_ptr<Peer> SocatPty() {
  const int port = FreePort();
  return std::make_unique<Peer>(
      std::vector<std::string>{
          "/usr/bin/socat",
          "TCP-LISTEN:" + std::to_string(port) + ",bind=127.0.0.1,reuseaddr,fork,backlog=4096",
          "EXEC:" FLOOR_BINARY ",pty,raw,echo=0,setsid,ctty"},
      port);
}

std::unique_ptr<Peer> Telnetd() {
  const int port = FreePort();
  return std::make_unique<Peer>(
      std::vector<std::string>{
          "/usr/bin/socat",
          "TCP-LISTEN:" + std::to_string(port) + ",bind=127.0.0.1,reuseaddr,fork,backlog=4096",
          "EXEC:/usr/sbin/telnetd -h -E " FLOOR_BINARY ",nofork"},
      port);
}

std::unique_ptr<Peer> Websocketd() {
  const int port = FreePort();
  return std::make_unique<Peer>(
      std::vector<std::string>{"/usr/bin/websocketd", "--port=" + std::to_string(port),
                               "--address=127.0.0.1", "--binary=true", "--loglevel=fatal",
                               "/usr/bin/socat", "-", "EXEC:" FLOOR_BINARY ",pty,raw,echo=0"},
      port);
}

// --- the server -------------------------------------------------------------------------

// The accounts the crowd logs in with, made beside the running server on a few threads (each
// hash takes a tenth of a second): "Scale U n" with UTF-8, "Scale P n" with PC characters.
void MakeAccounts(const std::filesystem::path& database, int each) {
  std::vector<std::thread> threads;
  const int workers = 6;
  for (int w = 0; w < workers; ++w) {
    threads.emplace_back([&, w] {
      server::AccountStore store(database);
      for (int n = 1 + w; n <= each; n += workers) {
        for (const auto& [kind, charset] :
             {std::pair{"U ", server::Charset::kUtf8}, std::pair{"P ", server::Charset::kCp437}}) {
          const std::string name = "Scale " + std::string(kind) + std::to_string(n);
          for (int tries = 0; tries < 5 && !store.NameTaken(name); ++tries) {
            store.Register(name, kPassword, charset);
          }
        }
      }
    });
  }
  for (auto& thread : threads) thread.join();
}

// `pc`: the answer to the character-set question, when the login asks it.
std::vector<ScalePlayer::Step> LoginScript(const std::string& name, bool pc) {
  return {{"Your name: ", name + "\r"},
          {"Password: ", std::string(kPassword) + "\r"},
          {"(Y/N)? ", pc ? "Y\r" : "N\r", true},
          {kDoorsFirstBytes, ""}};
}

// --- the crowd --------------------------------------------------------------------------

using Players = std::vector<std::unique_ptr<ScalePlayer>>;

using MakePlayer = std::function<std::unique_ptr<ScalePlayer>(int)>;

// `count` players made and brought through their scripts, at most `at_once` at the login at
// a time (the server's queue of password checks turns more away), or an exception naming
// the first one stuck.
void BringIn(ScaleDriver& driver, Players& players, int count, const MakePlayer& make,
             std::size_t at_once, const std::string& path) {
  const double end = Now() + kReadySeconds;
  for (;;) {
    std::size_t ready = 0;
    for (auto& player : players) {
      if (player->ended()) throw std::runtime_error(path + ": a player's line ended at the login");
      if (player->Advance()) ++ready;
    }
    while (players.size() < static_cast<std::size_t>(count) && players.size() - ready < at_once) {
      players.push_back(make(static_cast<int>(players.size())));
      driver.Add(*players.back());
    }
    if (ready == players.size() && players.size() == static_cast<std::size_t>(count)) return;
    if (Now() > end) {
      for (auto& player : players) {
        if (player->Advance()) continue;
        std::string last = player->received().substr(
            player->received().size() - std::min<std::size_t>(120, player->received().size()));
        for (char& c : last) c = c >= 0x20 && c < 0x7F ? c : '.';
        throw std::runtime_error(path + ": players stuck at the login, one after \"" + last + "\"");
      }
    }
    driver.Poll(0.05);
  }
}

struct Typed {
  std::vector<double> echoes;
  double cpu = 0;
  int keys = 0;
};

// Every player types a key a second (spread over the second) for `seconds`; each echo is
// timed from the key to its arrival.
void TypeFor(ScaleDriver& driver, Players& players, double seconds, Typed& typed) {
  const std::string letters = "abcdefghijklmnopqrstuvwxyz";
  const double start = Now();
  for (std::size_t i = 0; i < players.size(); ++i) {
    players[i]->key = 0;
    players[i]->seen = players[i]->received().size();
    players[i]->next_key_at = start + static_cast<double>(i) / static_cast<double>(players.size());
  }
  std::size_t counter = 0;
  for (;;) {
    const double now = Now();
    bool waiting = false;
    for (auto& player : players) {
      if (player->key != 0) {
        const std::size_t at = player->received().find(player->key, player->seen);
        if (at != std::string::npos) {
          typed.echoes.push_back(now - player->typed_at);
          player->seen = at + 1;
          player->key = 0;
        } else {
          waiting = true;
          if (now - player->typed_at > 5) throw std::runtime_error("an echo never came");
        }
      }
      if (player->key == 0 && player->next_key_at <= now && now < start + seconds) {
        player->key = letters[counter++ % letters.size()];
        player->typed_at = Now();
        player->next_key_at += 1;
        player->Type(std::string(1, player->key));
        ++typed.keys;
      }
    }
    if (now >= start + seconds && !waiting) return;
    driver.Poll(0.0005);
  }
}

double Percentile(std::vector<double> values, double share) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const auto at = static_cast<std::size_t>(share * static_cast<double>(values.size() - 1));
  return values[at];
}

// One path of a way in: who runs it, and how its n-th player calls.
struct Path {
  std::string name;
  std::vector<pid_t> roots;
  std::function<std::unique_ptr<ScalePlayer>(int)> player;
};

struct PathFigures {
  std::string name;
  double cpu_per_key = 0;
  double median = 0;
  double p99 = 0;
};

std::string Compared(double value, const std::vector<std::pair<std::string, double>>& peers,
                     bool lower_is_better, const std::function<std::string(double)>& shown,
                     double* ratio) {
  std::string text = shown(value);
  if (peers.empty()) {
    *ratio = NAN;
    return text + " (no peer installed)";
  }
  const auto best = lower_is_better
                        ? *std::min_element(peers.begin(), peers.end(),
                                            [](auto& a, auto& b) { return a.second < b.second; })
                        : *std::max_element(peers.begin(), peers.end(),
                                            [](auto& a, auto& b) { return a.second < b.second; });
  *ratio = best.second > 0 ? value / best.second : NAN;
  if (!std::isnan(*ratio)) text += " = " + Fixed(*ratio, 2) + "x " + best.first + "'s";
  for (const auto& [name, figure] : peers) text += "; " + name + " " + shown(figure);
  return text;
}

// The typing players of one way in, on every path at once, typing in turns.
std::vector<PathFigures> TypingWay(std::vector<Path>& paths, int count, double seconds,
                                   int rounds) {
  ScaleDriver driver;
  std::vector<Players> crowds(paths.size());
  for (std::size_t p = 0; p < paths.size(); ++p) {
    std::cerr << "door_bench: scale-server: " << count << " players on " << paths[p].name
              << std::endl;
    BringIn(driver, crowds[p], count, paths[p].player, kLoginsAtOnce, paths[p].name);
  }
  std::vector<Typed> typed(paths.size());
  for (int round = 0; round < rounds; ++round) {
    for (std::size_t p = 0; p < paths.size(); ++p) {
      const std::vector<pid_t> pids = PathProcesses(paths[p].roots);
      const double before = CpuSeconds(pids);
      TypeFor(driver, crowds[p], seconds / rounds, typed[p]);
      typed[p].cpu += CpuSeconds(pids) - before;
    }
  }
  std::vector<PathFigures> figures;
  for (std::size_t p = 0; p < paths.size(); ++p) {
    figures.push_back({paths[p].name, typed[p].cpu / std::max(1, typed[p].keys),
                       Percentile(typed[p].echoes, 0.5), Percentile(typed[p].echoes, 0.99)});
  }
  return figures;
}

void AddTypingRows(Table& table, const std::string& way, const std::vector<PathFigures>& all,
                   int count) {
  const PathFigures& ours = all.front();
  std::vector<std::pair<std::string, double>> cpu;
  std::vector<std::pair<std::string, double>> median;
  std::vector<std::pair<std::string, double>> p99;
  for (std::size_t i = 1; i < all.size(); ++i) {
    cpu.emplace_back(all[i].name, all[i].cpu_per_key);
    median.emplace_back(all[i].name, all[i].median);
    p99.emplace_back(all[i].name, all[i].p99);
  }
  const auto ms = [](double s) { return Ms(s, 3); };
  const std::string who = "scale, " + way + ", " + std::to_string(count) + " typing: ";
  double ratio = NAN;
  const std::string cpu_text = Compared(ours.cpu_per_key, cpu, true, ms, &ratio);
  table.Add({who + "server CPU per key", cpu_text, "<= 1.0x the lightest peer",
             std::isnan(ratio) ? std::nullopt : std::optional<bool>(ratio <= 1.0)});
  table.Add(
      {who + "echo median", Compared(ours.median, median, true, ms, &ratio), "", std::nullopt});
  table.Add(
      {who + "echo p99", Compared(ours.p99, p99, true, ms, &ratio), "< 1 ms", ours.p99 < 0.001});
}

}  // namespace

void ScaleServer(Table& table, const ScaleServerOptions& options) {
  std::string found = "brawlton-server";
  const bool have_socat = Installed("/usr/bin/socat");
  const bool have_telnetd = have_socat && Installed("/usr/sbin/telnetd");
  const bool have_sshd = Installed("/usr/sbin/sshd") && Installed("/usr/bin/ssh-keygen");
  const bool have_websocketd = have_socat && Installed("/usr/bin/websocketd");
  for (const auto& [name, have] :
       std::vector<std::pair<std::string, bool>>{{"socat", have_socat},
                                                 {"inetutils telnetd", have_telnetd},
                                                 {"sshd", have_sshd},
                                                 {"websocketd", have_websocketd}}) {
    found += have ? ", " + name : ", (no " + name + ")";
  }
  std::cerr << "door_bench: scale-server: found " << found << std::endl;

  // The server's most nodes: idle players beyond them wait at the login screen instead.
  const int in_calls = std::min(options.idle, kMostNodes - 1) / 2 * 2;
  const int accounts = std::max({options.typing, in_calls / 2, options.burst});
  support::ServerProcess server(
      "ssh = 127.0.0.1:0\nweb = 127.0.0.1:0\nnodes = " + std::to_string(kMostNodes) +
      "\nlogin_seconds = 600\nmax_logins = 10000\ndoor_program = " FLOOR_BINARY "\n");
  try {
    const int telnet_port = server.Port("telnet");
    const int ssh_port = server.Port("ssh");
    const int web_port = server.Port("web");
    if (telnet_port == 0 || ssh_port == 0 || web_port == 0) {
      throw std::runtime_error("the server has no listeners: " + server.log());
    }
    std::cerr << "door_bench: scale-server: making " << 2 * accounts << " accounts" << std::endl;
    MakeAccounts(server.data_folder() / "accounts.db", accounts);
    const std::vector<pid_t> ours{server.pid()};
    auto telnet = [&](const char* kind) {
      return [=](int i) {
        auto player = TelnetPlayer(telnet_port, CallerAddress(i));
        player->script =
            LoginScript(std::string("Scale ") + kind + " " + std::to_string(i + 1), kind[0] == 'P');
        player->retry_on = kTryAgain;
        return player;
      };
    };
    auto web = [&](int i) {
      auto player = WebPlayer(web_port, CallerAddress(i), "/ws", "http://127.0.0.1");
      player->script = LoginScript("Scale P " + std::to_string(i + 1), true);
      player->retry_on = kTryAgain;
      return player;
    };
    auto ssh = [&](int i) {
      auto player = PtyPlayer(
          {"/usr/bin/sshpass", "-p", kPassword, "ssh", "-tt", "-o", "StrictHostKeyChecking=no",
           "-o", "UserKnownHostsFile=/dev/null", "-o", "LogLevel=ERROR", "-b", CallerAddress(i),
           "-p", std::to_string(ssh_port), "-l", "Scale U " + std::to_string(i + 1), "127.0.0.1"});
      player->script = {{"(Y/N)? ", "N\r", true}, {kDoorsFirstBytes, ""}};
      return player;
    };
    auto peer_player = [](std::unique_ptr<ScalePlayer> player) {
      player->probe = true;
      return player;
    };

    // Typing, one way in after another, its paths in turns.
    if (options.typing > 0) {
      std::unique_ptr<Peer> telnetd = have_telnetd ? Telnetd() : nullptr;
      std::unique_ptr<Peer> socat = have_socat ? SocatPty() : nullptr;
      std::unique_ptr<Peer> websocketd = have_websocketd ? Websocketd() : nullptr;
      std::unique_ptr<SshdPeer> sshd = have_sshd ? std::make_unique<SshdPeer>() : nullptr;
      struct Way {
        std::string key;
        std::string name;
        std::vector<Path> paths;
      };
      std::vector<Way> ways;
      ways.push_back(
          {"telnet-pc", "telnet PC (socket handed over)", {{"server", ours, telnet("P")}}});
      ways.push_back(
          {"telnet-utf8", "telnet UTF-8 (door's terminal)", {{"server", ours, telnet("U")}}});
      ways.push_back({"ssh", "SSH", {{"server", ours, ssh}}});
      ways.push_back({"web", "web", {{"server", ours, web}}});
      if (telnetd) {
        for (int w : {0, 1}) {
          ways[w].paths.push_back({"telnetd", {telnetd->pid()}, [&](int i) {
                                     return peer_player(
                                         TelnetPlayer(telnetd->port(), CallerAddress(i)));
                                   }});
        }
      }
      if (socat) {
        ways[1].paths.push_back({"socat pty", {socat->pid()}, [&](int i) {
                                   return peer_player(RawPlayer(socat->port(), CallerAddress(i)));
                                 }});
      }
      if (sshd) {
        ways[2].paths.push_back({"sshd", {sshd->peer->pid()}, [&](int i) {
                                   return peer_player(PtyPlayer(sshd->Client(i)));
                                 }});
      }
      if (websocketd) {
        ways[3].paths.push_back({"websocketd+socat", {websocketd->pid()}, [&](int i) {
                                   return peer_player(WebPlayer(websocketd->port(),
                                                                CallerAddress(i), "/",
                                                                "http://127.0.0.1"));
                                 }});
      }
      for (Way& way : ways) {
        if (!options.ways.empty() && options.ways.count(way.key) == 0) continue;
        AddTypingRows(table, way.name,
                      TypingWay(way.paths, options.typing, options.seconds, options.rounds),
                      options.typing);
        usleep(500 * 1000);  // the calls just ended wind down
      }
    }

    // Idle: half web, half telnet (through the door's terminal), on the server, then the peers.
    if (options.idle > 0) {
      const int half = options.idle / 2;
      struct Idle {
        double cpu_share = 0;  // of a core over the window
        double per_player_minute = 0;
        double pss_per_player = 0;
      };
      // `make(i, in_call)`: the i-th player, in a call or left at the login screen.
      auto idle_window = [&](const std::string& name, const std::vector<pid_t>& roots, int calls,
                             const std::function<std::unique_ptr<ScalePlayer>(int, bool)>& make) {
        std::cerr << "door_bench: scale-server: " << 2 * half << " idle players on " << name
                  << std::endl;
        const double pss_before = PssKib(PathProcesses(roots));
        ScaleDriver driver;
        Players players;
        BringIn(
            driver, players, 2 * half, [&](int i) { return make(i, i < calls); }, kLoginsAtOnce,
            name);
        driver.Poll(1);
        const std::vector<pid_t> pids = PathProcesses(roots);
        const double pss_after = PssKib(pids);
        const double before = CpuSeconds(pids);
        const double start = Now();
        while (Now() < start + options.seconds) driver.Poll(0.5);  // pings answered meanwhile
        const double used = CpuSeconds(pids) - before;
        const double window = Now() - start;
        Idle idle;
        idle.cpu_share = used / window;
        idle.per_player_minute = used / window * 60 / (2 * half);
        idle.pss_per_player = (pss_after - pss_before) / (2 * half);
        return idle;
      };
      // Even numbers web, odd ones telnet; each kind's n-th caller in a call logs in as its n-th
      // account.
      auto server_player = [&](int i, bool in_call) {
        std::unique_ptr<ScalePlayer> player =
            i % 2 == 0 ? WebPlayer(web_port, CallerAddress(i), "/ws", "http://127.0.0.1")
                       : TelnetPlayer(telnet_port, CallerAddress(i));
        const std::string name =
            std::string("Scale ") + (i % 2 == 0 ? "P " : "U ") + std::to_string(i / 2 + 1);
        if (in_call) {
          player->script = LoginScript(name, i % 2 == 0);
          player->retry_on = kTryAgain;
        } else {
          player->script = {{"Your name: ", ""}};
        }
        return player;
      };
      const Idle server_idle = idle_window("server", ours, in_calls, server_player);
      std::vector<std::pair<std::string, double>> peer_cpu;
      std::vector<std::pair<std::string, double>> peer_memory;
      if (have_websocketd && have_telnetd) {
        std::unique_ptr<Peer> websocketd = Websocketd();
        std::unique_ptr<Peer> telnetd = Telnetd();
        const Idle peers = idle_window(
            "websocketd+socat and telnetd", {websocketd->pid(), telnetd->pid()}, 2 * half,
            [&](int i, bool) {
              return peer_player(i % 2 == 0 ? WebPlayer(websocketd->port(), CallerAddress(i), "/",
                                                        "http://127.0.0.1")
                                            : TelnetPlayer(telnetd->port(), CallerAddress(i)));
            });
        peer_cpu.emplace_back("websocketd+socat and telnetd", peers.per_player_minute);
        peer_memory.emplace_back("websocketd+socat and telnetd", peers.pss_per_player);
      }
      const std::string who = "scale, " + std::to_string(2 * half) +
                              " idle (half web, half telnet; at the server " +
                              std::to_string(in_calls) + " in calls, the rest at the login): ";
      table.Add({who + "server CPU over " + Fixed(options.seconds, 0) + " s, pings included",
                 Fixed(server_idle.cpu_share * 100, 3) + " % of a core", "< 0.5 %",
                 server_idle.cpu_share < 0.005});
      double ratio = NAN;
      table.Add({who + "CPU per player per minute",
                 Compared(
                     server_idle.per_player_minute, peer_cpu, true,
                     [](double s) { return Fixed(s * 1e6, 1) + " us"; }, &ratio),
                 "", std::nullopt});
      table.Add({who + "memory per player (Pss, the doors left out)",
                 Compared(
                     server_idle.pss_per_player, peer_memory, true,
                     [](double kib) { return Fixed(kib, 1) + " KiB"; }, &ratio),
                 "", std::nullopt});
    }

    // A burst of logins at once: telnet players (PC characters) to the server's login screen,
    // and, beside it, key logins to sshd.
    if (options.burst > 0) {
      int turned_away = 0;  // logins told to try again
      auto burst = [&](const std::string& name,
                       const std::function<std::unique_ptr<ScalePlayer>(int)>& make) {
        std::cerr << "door_bench: scale-server: a burst of " << options.burst << " logins on "
                  << name << std::endl;
        ScaleDriver driver;
        Players players;
        const double start = Now();
        BringIn(driver, players, options.burst, make, static_cast<std::size_t>(options.burst),
                name);
        const double rate = options.burst / (Now() - start);
        for (const auto& player : players) turned_away += player->retries;
        return rate;
      };
      const double ours_rate = burst("server", telnet("P"));
      const int ours_turned_away = turned_away;
      std::vector<std::pair<std::string, double>> peers;
      if (have_sshd) {
        SshdPeer sshd;
        peers.emplace_back("sshd (key logins)", burst("sshd", [&](int i) {
                             return peer_player(PtyPlayer(sshd.Client(i)));
                           }));
      }
      double ratio = NAN;
      table.Add({"scale: logins a second in a burst of " + std::to_string(options.burst) +
                     " (telnet, Argon2id)",
                 Compared(
                     ours_rate, peers, false, [](double r) { return Fixed(r, 1); }, &ratio) +
                     "; " + std::to_string(ours_turned_away) + " of the server's told to try again",
                 ">= 30", ours_rate >= 30});
    }
    table.Add({"scale: paths found", found, "", std::nullopt});
  } catch (const std::exception& error) {
    // The server's last log lines say what it was doing.
    const std::string& log = server.log();
    throw std::runtime_error(std::string(error.what()) + "; the server's log ends: " +
                             log.substr(log.size() - std::min<std::size_t>(600, log.size())));
  }
}

}  // namespace bench
