// brawlton-sysop run beside doors that play: 10 real door processes take call after call in
// one folder while the sysop's tool deletes, corrects and rebuilds the top ten in a loop. The
// doors' own records sit between the ones the tool deletes, and two callers have names longer
// than the field that share their first 25 characters (with a third wrestler stored under just
// those 25), so their calls write by record number. Afterwards every door wrestler's record holds
// exactly the gains of his calls, each long-name call its own record, each record the tool
// touched what the tool wrote, and nothing else changed.
#include <gtest/gtest.h>
#include <sys/socket.h>

#include <atomic>
#include <chrono>
#include <map>
#include <thread>

#include "door/vantry/kit.h"
#include "door/vantry/numbers.h"
#include "support/caller_script.h"
#include "support/child_on_descriptor.h"
#include "support/door_call.h"
#include "support/play_folder.h"
#include "support/shared_files.h"
#include "support/soak_length.h"
#include "sysop/players.h"
#include "text/ascii.h"

namespace {

using support::DoorCall;
using SteadyClock = std::chrono::steady_clock;

constexpr int kNodes = 10;
constexpr int kBystanders = 24;
// A node starts a call only when it can end by then (a soak test: BRAWLTON_SOAK_SECONDS sets
// the length).
const double kRunSeconds = support::SoakSeconds(60);
const std::string kCut = "BARTHOLOMEW FITZGERALD MO";

enum class Role { kHeavy, kTrainee, kLongName };
Role RoleOf(int node) {
  return node <= 4 ? Role::kHeavy : node <= 8 ? Role::kTrainee : Role::kLongName;
}
std::string CallerName(int node) {
  static constexpr const char* kNames[] = {"Heavy Node ", "Trainee Node ",
                                           "Bartholomew Fitzgerald Moore of Node "};
  return kNames[static_cast<int>(RoleOf(node))] + std::to_string(node);
}
std::int16_t StartScore(int node) { return static_cast<std::int16_t>(10 * node); }
std::string BystanderName(int k) { return "Bystander " + std::to_string(k); }

struct NodeTally {
  int calls = 0;
  int wins = 0;
  std::string problem;
};

void RunNode(const std::filesystem::path& folder, int node, SteadyClock::time_point start,
             NodeTally& tally) {
  auto elapsed = [&] { return std::chrono::duration<double>(SteadyClock::now() - start).count(); };
  for (;;) {
    support::Road road;
    double seconds = 0;
    switch (RoleOf(node)) {
      case Role::kHeavy:
        road = support::HeavyRoad("n"), seconds = 27;
        break;
      case Role::kTrainee:
        road = support::LightRoad(1, "n", "n"), seconds = 32;
        break;
      case Role::kLongName:
        road = support::NewPlayerRoad(1, "n", "n"), seconds = 34;
        break;
    }
    if (elapsed() + seconds > kRunSeconds) return;
    support::DoorSys door_sys;
    door_sys.user_name = CallerName(node);
    support::DoorCallOptions options;
    options.args = {support::WriteNodeCall(folder, node, door_sys)};
    std::unique_ptr<DoorCall> call = DoorCall::Start(folder, options);
    support::Walker walker(*call, 60);
    const bool walked = walker.Walk(road);
    const std::optional<int> code = call->WaitExit(10);
    if (!walked || code != door::kExitNormal) {
      tally.problem = "call " + std::to_string(tally.calls + 1) + ": exit " +
                      (code ? std::to_string(*code) : "none") + " " + walker.problem();
      return;
    }
    ++tally.calls;
    if (RoleOf(node) == Role::kHeavy && walker.won()) ++tally.wins;
  }
}

// The real tool, as a sysop runs it (in `folder`, its answer read and dropped); its exit code.
int Sysop(const std::filesystem::path& folder, const std::vector<std::string>& args) {
  int line[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM, 0, line) != 0) return -1;
  support::ChildLaunch launch;
  launch.folder = folder;
  launch.argv = {BRAWLTON_SYSOP_BINARY};
  launch.argv.insert(launch.argv.end(), args.begin(), args.end());
  launch.line_fd = line[1];
  support::ChildOnDescriptor child(launch, line[0], line[1],
                                   [](std::string_view) { return std::string(); });
  return child.WaitExit(30).value_or(-1);
}

TEST(SysopBesideDoors, DeletionsCorrectionsAndRebuildsNeverTouchAPlayingWrestler) {
  support::PlayFolder folder;
  folder.CopyHelpFile();
  // Door wrestlers and bystanders alternate, so that every deletion clears a record between
  // records in play; the wrestler stored under the long names' first 25 characters comes first.
  std::vector<game::PlayerRecord> roster = {support::Player(kCut, 210, 700, "THE ORIGINAL")};
  std::map<std::string, game::PlayerRecord> bystanders;
  int k = 0;
  for (int node = 1; node <= kNodes; ++node) {
    if (RoleOf(node) == Role::kHeavy) {
      roster.push_back(support::Player(CallerName(node), 260, StartScore(node)));
    } else if (RoleOf(node) == Role::kTrainee) {
      roster.push_back(support::Player(CallerName(node), 200, StartScore(node)));
    }
    for (int i = 0; i < 3 && k < kBystanders; ++i) {
      ++k;
      roster.push_back(support::Player(BystanderName(k), 300, static_cast<std::int16_t>(100 * k)));
      bystanders[text::UpperCase(BystanderName(k))] = roster.back();
    }
  }
  const std::vector<game::PlayerRecord> before = roster;
  support::WriteRoster(folder.path(), roster);

  const auto start = SteadyClock::now();
  std::vector<NodeTally> tallies(kNodes + 1);
  std::vector<std::thread> nodes;
  for (int node = 1; node <= kNodes; ++node) {
    nodes.emplace_back([&, node] {
      RunNode(folder.path(), node, start, tallies[static_cast<std::size_t>(node)]);
    });
  }
  std::atomic<bool> done = false;
  std::vector<std::string> sysop_problems;
  int rounds = 0;
  std::thread sysop([&] {
    for (int b = 1; !done; b = b % kBystanders + 1) {
      const std::string name = BystanderName(b);
      game::PlayerRecord& kept = bystanders[text::UpperCase(name)];
      if (sysop::IsCleared(kept)) continue;
      ++rounds;
      const auto weight = static_cast<std::int16_t>(kept.weight + 1);
      const auto score = static_cast<std::int16_t>(kept.score + 7);
      if (Sysop(folder.path(), {"set", name, "--weight", std::to_string(weight), "--score",
                                std::to_string(score)}) != 0) {
        sysop_problems.push_back("set " + name);
      }
      kept.weight = weight;
      kept.score = score;
      if (b % 3 == 0) {
        if (Sysop(folder.path(), {"delete", name, "--yes"}) != 0) {
          sysop_problems.push_back("delete " + name);
        }
        kept = sysop::ClearedRecord();
      }
      // From another folder, as a sysop's cron job runs it.
      if (Sysop("/", {"--dir", folder.path().string(), "topten", "rebuild"}) != 0) {
        sysop_problems.push_back("rebuild");
      }
    }
  });
  for (std::thread& node : nodes) node.join();
  done = true;
  sysop.join();
  EXPECT_EQ(sysop_problems, std::vector<std::string>{});
  EXPECT_GT(rounds, 20);

  // The roster: the records as they were, each door wrestler's with his gains, each touched
  // bystander's as the tool left it, then one record per long-name call.
  std::vector<game::PlayerRecord> expected;
  for (const game::PlayerRecord& record : before) {
    game::PlayerRecord now = record;
    auto bystander = bystanders.find(record.name.Trimmed());
    if (bystander != bystanders.end()) now = bystander->second;
    for (int node = 1; node <= kNodes; ++node) {
      const NodeTally& tally = tallies[static_cast<std::size_t>(node)];
      if (record.name.Trimmed() != text::UpperCase(CallerName(node))) continue;
      if (RoleOf(node) == Role::kHeavy)
        now.score = static_cast<std::int16_t>(now.score + 500 * tally.wins);
      if (RoleOf(node) == Role::kTrainee)
        now.weight = static_cast<std::int16_t>(now.weight + 5 * tally.calls);
    }
    expected.push_back(now);
  }
  int long_calls = 0;
  int calls = 0;
  for (int node = 1; node <= kNodes; ++node) {
    const NodeTally& tally = tallies[static_cast<std::size_t>(node)];
    EXPECT_EQ(tally.problem, "") << CallerName(node);
    EXPECT_GE(tally.calls, 1) << CallerName(node);
    calls += tally.calls;
    if (RoleOf(node) == Role::kLongName) long_calls += tally.calls;
  }
  std::cout << calls << " calls, " << rounds << " rounds of the sysop's tool\n";
  support::RosterFile stored = support::ReadRoster(folder.path());
  ASSERT_TRUE(stored.whole);
  ASSERT_EQ(stored.records.size(), before.size() + static_cast<std::size_t>(long_calls));
  const game::PlayerRecord enrolled = support::Player(kCut, 210, 0, "CRUSHER", "6'2''", "30");
  for (int i = 0; i < long_calls; ++i) expected.push_back(enrolled);
  EXPECT_EQ(stored.records, expected);

  EXPECT_EQ(support::TopTenProblems(folder.path(), /*same_update=*/false), "");
  EXPECT_EQ(support::LeftoverTempFiles(folder.path()), std::vector<std::string>{});
  EXPECT_FALSE(folder.Exists("VANTRY.ERR"));
}

}  // namespace
