// Many nodes of one board playing at once in one door folder: 60 real door processes on
// pseudo-terminals, one caller a node, each node taking call after call for 80 seconds (a soak
// test: BRAWLTON_SOAK_SECONDS sets the length).
// Heavy wrestlers fight a match every call; trainees lift their way from 245 to 250 lbs and
// then fight; rookies enrol and train; twins are one new caller on two nodes at once. All new
// callers give their ring names at the same moment, so that the enrolments contend. Every call
// must end normally, and afterwards:
//   - the roster holds exactly one record per caller (twins too), nobody else's touched;
//   - each score grew by 500 for each win that caller's script saw, each weight by the sets;
//   - the top ten is the true best ten of the roster, and its three files agree.
// The nodes start together, so the enrolments, the roster rewrites and the top-ten updates of
// one moment contend for the same locks.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <iostream>
#include <map>
#include <mutex>
#include <thread>

#include "door/vantry/kit.h"
#include "door/vantry/numbers.h"
#include "support/caller_script.h"
#include "support/door_call.h"
#include "support/play_folder.h"
#include "support/shared_files.h"
#include "support/soak_length.h"
#include "text/ascii.h"

namespace {

using support::DoorCall;
using support::Road;
using SteadyClock = std::chrono::steady_clock;

constexpr int kNodes = 60;
// A node starts a call only when it can end by then.
const double kRunSeconds = support::SoakSeconds(80);

enum class Role { kHeavy, kTrainee, kRookie, kTwin };

Role RoleOf(int node) {
  switch (node % 5) {
    case 0:
      return Role::kRookie;
    case 1:
      return Role::kTrainee;
    case 4:
      return Role::kTwin;
    default:
      return Role::kHeavy;
  }
}

// Twins are one caller logged on at two nodes (4 and 9, 14 and 19, ...) at the same moment.
std::string CallerName(int node) {
  switch (RoleOf(node)) {
    case Role::kHeavy:
      return "Heavy Node " + std::to_string(node);
    case Role::kTrainee:
      return "Trainee Node " + std::to_string(node);
    case Role::kRookie:
      return "Rookie Node " + std::to_string(node);
    case Role::kTwin:
      break;
  }
  return "Twin Caller " + std::to_string(node / 10);
}

// The first calls of all new callers answer the ring name at one moment, so that their
// enrolments (the twins' too) reach the roster together.
class Rendezvous {
 public:
  explicit Rendezvous(int expected) : expected_(expected) {}
  void Arrive() {
    std::unique_lock<std::mutex> lock(mutex_);
    if (++arrived_ >= expected_) all_.notify_all();
    all_.wait_for(lock, std::chrono::seconds(10), [this] { return arrived_ >= expected_; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable all_;
  int expected_;
  int arrived_ = 0;
};

// Every fighter starts from a score of its own, so that no two totals are ever equal and the
// list's best ten are one set of callers: a lost or stale update cannot hide behind a tie.
std::int16_t StartScore(int node) { return static_cast<std::int16_t>(10 * node); }
std::int16_t Score(int node, int wins) {
  return static_cast<std::int16_t>(StartScore(node) + 500 * wins);
}

// Wrestlers who were there before: they must come through untouched, and the first two are
// on the list from the start.
std::vector<game::PlayerRecord> Veterans() {
  return {support::Player("Old Champion", 300, 3000, "THE LEGEND"),
          support::Player("Veteran Vic", 280, 1000, "VIC"),
          support::Player("Light Larry", 200, 0, "SKINNY")};
}

// What one node's script saw.
struct NodeTally {
  int calls = 0;
  int wins = 0;
  int sets = 0;  // sets of lifts finished with the workout
  bool enrolled = false;
  std::vector<std::string> problems;
};

// A call's road and how long it takes on the door's own pauses (measured, rounded up).
struct Plan {
  Road road;
  double seconds;
  int sets;
  bool fights;
};

Plan NextPlan(int node, const NodeTally& tally) {
  switch (RoleOf(node)) {
    case Role::kRookie:
      if (!tally.enrolled) return {support::NewPlayerRoad(1, "n", "n"), 34, 1, false};
      return {support::LightRoad(1, "n", "n"), 32, 1, false};
    case Role::kTwin:
      // No training: the twins' workouts would overwrite each other's, as they may.
      if (!tally.enrolled) return {support::NewPlayerRoad(0, "n", "n"), 22, 0, false};
      return {support::LightRoad(0, "n", "n"), 20, 0, false};
    case Role::kTrainee:
      if (tally.sets == 0) return {support::TraineeRoad(1, "n"), 40, 1, true};
      break;
    case Role::kHeavy:
      break;
  }
  return {support::HeavyRoad("n"), 27, 0, true};
}

class Concurrency {
 public:
  void Enter() { Note(++running_); }
  void Leave() { --running_; }
  int peak() const { return peak_; }

 private:
  void Note(int now) {
    int seen = peak_.load();
    while (now > seen && !peak_.compare_exchange_weak(seen, now)) {
    }
  }
  std::atomic<int> running_{0};
  std::atomic<int> peak_{0};
};

void RunNode(const std::filesystem::path& folder, int node, SteadyClock::time_point start,
             Concurrency& concurrency, Rendezvous& enrolment, NodeTally& tally) {
  auto elapsed = [&] { return std::chrono::duration<double>(SteadyClock::now() - start).count(); };
  for (;;) {
    Plan plan = NextPlan(node, tally);
    if (elapsed() + plan.seconds > kRunSeconds) return;
    support::DoorSys door_sys;
    door_sys.user_name = CallerName(node);
    support::DoorCallOptions options;
    options.args = {support::WriteNodeCall(folder, node, door_sys)};
    std::unique_ptr<DoorCall> call = DoorCall::Start(folder, options);
    concurrency.Enter();
    support::Walker walker(*call, 60);
    bool walked = true;
    std::size_t from = 0;
    if (!tally.enrolled && (RoleOf(node) == Role::kRookie || RoleOf(node) == Role::kTwin)) {
      const std::size_t ring = support::StepIndex(plan.road, "ring name");
      walked = walker.Walk(plan.road, 0, ring) && walker.Reach(plan.road[ring]);
      enrolment.Arrive();
      from = ring;
    }
    walked = walked && walker.Walk(plan.road, from, plan.road.size());
    const std::optional<int> code = call->WaitExit(10);
    concurrency.Leave();
    ++tally.calls;
    if (!walked || code != door::kExitNormal) {
      tally.problems.push_back("call " + std::to_string(tally.calls) + ": exit " +
                               (code ? std::to_string(*code) : "none") + " " + walker.problem());
      return;  // what this node's caller has on the roster is no longer known
    }
    tally.enrolled = true;
    tally.sets += plan.sets;
    if (plan.fights && walker.won()) ++tally.wins;
  }
}

TEST(ManyNodes, SixtyNodesAtOnceLoseNoRecordAndNoScore) {
  support::PlayFolder folder;
  folder.CopyHelpFile();
  std::vector<game::PlayerRecord> roster = Veterans();
  for (int node = 1; node <= kNodes; ++node) {
    if (RoleOf(node) == Role::kHeavy) {
      roster.push_back(support::Player(CallerName(node), 260, StartScore(node)));
    }
    if (RoleOf(node) == Role::kTrainee) {
      roster.push_back(support::Player(CallerName(node), 245, StartScore(node)));
    }
  }
  support::WriteRoster(folder.path(), roster);
  door::TopTenList seeded{};
  door::MergeTopTen(seeded, 3000, "Old Champion");
  door::MergeTopTen(seeded, 1000, "Veteran Vic");
  support::WriteTopTen(folder.path(), seeded);

  const auto start = SteadyClock::now();
  Concurrency concurrency;
  int new_callers = 0;
  for (int node = 1; node <= kNodes; ++node) {
    new_callers += RoleOf(node) == Role::kRookie || RoleOf(node) == Role::kTwin ? 1 : 0;
  }
  Rendezvous enrolment(new_callers);
  std::vector<NodeTally> tallies(kNodes + 1);
  std::vector<std::thread> nodes;
  for (int node = 1; node <= kNodes; ++node) {
    nodes.emplace_back([&, node] {
      RunNode(folder.path(), node, start, concurrency, enrolment,
              tallies[static_cast<std::size_t>(node)]);
    });
  }
  for (std::thread& node : nodes) node.join();
  const double seconds = std::chrono::duration<double>(SteadyClock::now() - start).count();

  int calls = 0;
  int wins = 0;
  for (int node = 1; node <= kNodes; ++node) {
    const NodeTally& tally = tallies[static_cast<std::size_t>(node)];
    EXPECT_EQ(tally.problems, std::vector<std::string>{}) << CallerName(node);
    calls += tally.calls;
    wins += tally.wins;
  }
  std::cout << kNodes << " nodes, " << calls << " calls, " << wins << " wins, peak "
            << concurrency.peak() << " doors at once, " << seconds << " s\n";
  RecordProperty("calls", calls);
  RecordProperty("wins", wins);
  EXPECT_GE(concurrency.peak(), 50);
  EXPECT_GT(wins, kNodes / 2 * kRunSeconds / 80);  // a run shorter than usual: its share

  support::SharedFiles files = support::ReadSharedFiles(folder.path(), /*same_update=*/true);
  ASSERT_TRUE(files.roster.whole) << files.roster.bytes;
  // Exactly the records expected, in any order of enrolment: one per caller.
  std::map<std::string, game::PlayerRecord> expected;
  for (const game::PlayerRecord& veteran : Veterans()) expected[veteran.name.Trimmed()] = veteran;
  for (int node = 1; node <= kNodes; ++node) {
    const NodeTally& tally = tallies[static_cast<std::size_t>(node)];
    const std::string name = text::UpperCase(CallerName(node));
    switch (RoleOf(node)) {
      case Role::kHeavy:
        expected[name] = support::Player(CallerName(node), 260, Score(node, tally.wins));
        break;
      case Role::kTrainee:
        expected[name] =
            support::Player(CallerName(node), static_cast<std::int16_t>(245 + 5 * tally.sets),
                            Score(node, tally.wins));
        break;
      case Role::kTwin:
        if (tally.enrolled) {
          expected[name] = support::Player(CallerName(node), 205, 0, "CRUSHER", "6'2''", "30");
        }
        break;
      case Role::kRookie:
        if (tally.enrolled) {
          expected[name] =
              support::Player(CallerName(node), static_cast<std::int16_t>(205 + 5 * tally.sets), 0,
                              "CRUSHER", "6'2''", "30");
        }
        break;
    }
  }
  std::map<std::string, game::PlayerRecord> stored;
  for (const game::PlayerRecord& record : files.roster.records) {
    EXPECT_TRUE(stored.emplace(record.name.Trimmed(), record).second)
        << "two records for " << record.name.Trimmed();
  }
  EXPECT_EQ(stored, expected);

  // The list is the roster's best ten: the same scores, each listed caller at its own score.
  ASSERT_EQ(files.top_ten_problems, "");
  std::vector<double> best;
  for (const game::PlayerRecord& record : files.roster.records) best.push_back(record.score);
  std::sort(best.rbegin(), best.rend());
  best.resize(door::kTopTenPlaces, 0);
  std::vector<double> listed;
  for (const door::TopTenEntry& entry : files.top_ten) {
    listed.push_back(entry.score);
    if (entry.name == door::kFreeName) continue;
    auto record = stored.find(text::UpperCase(entry.name));
    ASSERT_NE(record, stored.end()) << entry.name;
    EXPECT_EQ(record->second.score, entry.score) << entry.name;
  }
  EXPECT_EQ(listed, best);
  EXPECT_EQ(support::LeftoverTempFiles(folder.path()), std::vector<std::string>{});
  EXPECT_FALSE(folder.Exists("VANTRY.ERR"));
}

}  // namespace
