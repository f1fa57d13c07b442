// The league's figures. The folders are made in-process (keys, signed packets, rosters); what is
// measured is the real tool's process, its wall time (CLOCK_MONOTONIC around spawn and wait)
// and its peak resident memory (ru_maxrss of wait4).
#include "league_figures.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "game/brt1/roster.h"
#include "league/keys.h"
#include "league/packet.h"
#include "support/play_folder.h"

extern char** environ;

namespace bench {
namespace {

namespace fs = std::filesystem;

struct ToolRun {
  double seconds = 0;
  long peak_kib = 0;
};

// brawlton-sysop --dir `folder` `args...`, its output to /dev/null.
ToolRun Tool(const fs::path& folder, std::vector<std::string> args) {
  // The program, "--dir" and the folder take places 0 to 2, so the caller's first two words land
  // at 3 and 4. The failure message below reads those places, so pass at least two arguments.
  args.insert(args.begin(), {BRAWLTON_SYSOP_BINARY, "--dir", folder.string()});
  // These pointers lead into the strings of `args`, which must stay unchanged until the spawn has
  // returned. The null entry ends the list for posix_spawn.
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Only standard output is redirected; standard error is inherited, so the tool's complaints
  // still reach the terminal.
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = -1;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
    throw std::runtime_error("brawlton-sysop does not start");
  }
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  rusage usage{};
  // The usage is that of this one child, so the peak of an earlier run, such as the init, does not
  // carry over into the figure.
  wait4(pid, &status, 0, &usage);
  ToolRun run{std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
              usage.ru_maxrss};
  // A failed run throws, so its time never enters the table as a figure.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    throw std::runtime_error("brawlton-sysop " + args[3] + " " + args[4] + " failed");
  }
  return run;
}

std::string Tag(int board) {
  char tag[16];
  std::snprintf(tag, sizeof tag, "B%04d", board);
  return tag;
}

// A name of 20 to 25 characters, as long names are, unique within the board.
std::string WrestlerName(int n) {
  // The prefix has 16 characters and the number is zero-padded to 4 to 9 digits: n = 7 gives width
  // 5 and ends in 00007. Differing padding cannot make two names equal, since the value of the
  // number differs.
  char name[32];
  std::snprintf(name, sizeof name, "WRESTLER NUMBER %0*d", 4 + n % 6, n);
  return name;
}

std::string Fixed1(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", value);
  return text;
}

}  // namespace

void LeagueHubImport(Table& table, int boards, int wrestlers) {
  support::PlayFolder hub;
  fs::create_directories(hub.PathOf("inbound"));
  Tool(hub.path(), {"--init", "league", "init", "--tag", "HUB1", "--hub", "--inbound",
                    hub.PathOf("inbound").string()});
  // Append mode keeps what the init run left in the file and adds the member lines after it.
  std::ofstream config(hub.PathOf("league/league.cfg"), std::ios::app);
  for (int board = 1; board <= boards; ++board) {
    // Each board has its own pair: the public half goes into its config line, the secret half
    // signs its packet, so both must come from the same turn of the loop.
    const league::KeyPair key = league::NewKeyPair();
    const fs::path to = hub.PathOf("members/" + Tag(board));
    fs::create_directories(to);
    config << "member " << Tag(board) << ":" << league::Hex(key.public_key) << " " << to.string()
           << "\n";
    league::ScorePacket packet{Tag(board), 1, 1798790400, {}};
    for (int n = 1; n <= wrestlers; ++n) {
      // Scores are multiples of 500 from 500 to 30000, the same on every run. For board 1 and n =
      // 1 the sum 112648 leaves 28 modulo 60, so the score is 14500.
      packet.wrestlers.push_back(
          {WrestlerName(n), "THE CRUSHER", 500 * (1 + (n * 7919 + board * 104729) % 60), ""});
    }
    std::ofstream(hub.PathOf("inbound/" + Tag(board) + ".LSP"), std::ios::binary)
        << league::SignedFile(league::EncodeScores(packet), key.secret_key);
  }
  // Closing writes out the buffered member lines before the tool, a separate process, reads the
  // file.
  config.close();
  const ToolRun run = Tool(hub.path(), {"league", "import"});
  const std::string what =
      std::to_string(boards) + " boards x " + std::to_string(wrestlers) + " wrestlers";
  table.Add({"league: hub's import and table, " + what, Ms(run.seconds, 0), "< 2000 ms",
             run.seconds < 2});
  table.Add({"league: hub's import and table, " + what + ", peak memory",
             Fixed1(static_cast<double>(run.peak_kib) / 1024) + " MiB", "< 200 MiB",
             run.peak_kib < 200 * 1024});
}

void LeagueMemberPacket(Table& table, int wrestlers) {
  support::PlayFolder member;
  fs::create_directories(member.PathOf("inbound"));
  fs::create_directories(member.PathOf("to-hub"));
  std::string roster;
  game::PlayerRecord record;
  record.height.Set("6'0''");
  record.age.Set("30");
  record.nickname.Set("THE CRUSHER");
  record.weight = 260;
  for (int n = 1; n <= wrestlers; ++n) {
    record.name.Set(WrestlerName(n));
    // The highest score is 500 * 60 = 30000, at n = 59, which still fits 16 bits; n = 60 wraps
    // round to 500.
    record.score = static_cast<std::int16_t>(500 * (1 + n % 60));
    game::RecordBytes encoded = game::EncodeRecord(record);
    roster.append(encoded.begin(), encoded.end());
  }
  // The temporary stream closes at the end of this statement, so the whole roster is on disk
  // before the tool starts.
  std::ofstream(member.PathOf(game::kRosterFile), std::ios::binary) << roster;
  const league::KeyPair hub = league::NewKeyPair();
  Tool(member.path(),
       {"league", "init", "--tag", "BRD2", "--hub-key", "HUB1:" + league::Hex(hub.public_key),
        "--send-to", member.PathOf("to-hub").string(), "--inbound",
        member.PathOf("inbound").string()});
  const ToolRun run = Tool(member.path(), {"league", "export"});
  std::uintmax_t bytes = 0;
  for (const auto& entry : fs::directory_iterator(member.PathOf("to-hub"))) {
    bytes += entry.file_size();
  }
  const std::string what = "a member's packet of " + std::to_string(wrestlers) + " wrestlers";
  // The export time has no limit to meet, so it carries no verdict.
  table.Add({"league: " + what + ", export time", Ms(run.seconds, 0), "", std::nullopt});
  table.Add({"league: " + what + ", size", Fixed1(static_cast<double>(bytes) / 1024) + " KiB",
             "<= 1024 KiB", bytes <= league::kMaxFileBytes});
}

}  // namespace bench
