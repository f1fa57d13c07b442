// Doors killed with SIGKILL at random moments of calls that enrol, train and win, 100 nodes at
// once in one folder for about 80 seconds (several hundred kills; a soak test:
// BRAWLTON_SOAK_SECONDS sets the length). A kill comes either at any moment of the call, or
// aimed at a stretch where the door writes a shared file: just after the ring name (the
// enrolment), just after the workout (the roster rewrite), on the win screen (the score and the
// top-ten update) or after the last answer (the drop file written back).
//
// A killed door can save nothing more, but what it shares with the other nodes must stay whole:
// after every call, read under the door's own locks, the roster is whole records, each valid,
// one per caller; the top-ten files are complete. A caller's stored score and weight lie between
// what the calls that certainly saved it account for and what the killed ones might have added;
// the list never shows more than the roster. And the next call works: every call that is not
// killed ends normally and its win shows on the roster and the list.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <iostream>
#include <map>
#include <mutex>
#include <random>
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

constexpr int kNodes = 100;
const double kRunSeconds = support::SoakSeconds(80);
constexpr int kKilled = 128 + SIGKILL;

enum class KillAt { kAnyMoment, kWriteStretch, kNever };

std::string HeavyName(int node) { return "Heavy Kill " + std::to_string(node); }
std::string RookieName(int node) { return "Rookie Kill " + std::to_string(node); }

// What the calls of one node's callers certainly saved, and what they may have saved.
struct Account {
  int certain = 0;
  int maybe = 0;
};

struct NodeTally {
  int calls = 0;
  int kills = 0;
  int late_kills = 0;  // the call had ended before its kill came
  int torn_drop_files = 0;
  std::map<std::string, int> kills_by;  // "at any moment" or the step the kill was aimed after
  Account wins;                         // the heavy caller's
  Account sets;                         // the rookie's sets of lifts
  Account enrolled;                     // the rookie's record
  std::vector<std::string> problems;
};

// Kills the door `seconds` from now unless cancelled first. The child is reaped only after
// the killer is done, so its process id cannot have been given to another process meanwhile.
class Killer {
 public:
  Killer(pid_t pid, double seconds)
      : thread_([this, pid, seconds] {
          std::unique_lock<std::mutex> lock(mutex_);
          if (!cancelled_.wait_for(lock, std::chrono::duration<double>(seconds),
                                   [this] { return cancel_; })) {
            kill(pid, SIGKILL);
          }
        }) {}
  ~Killer() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      cancel_ = true;
    }
    cancelled_.notify_one();
    thread_.join();
  }

 private:
  std::mutex mutex_;
  std::condition_variable cancelled_;
  bool cancel_ = false;
  std::thread thread_;
};

std::optional<game::PlayerRecord> FindRecord(const support::RosterFile& roster,
                                             const std::string& name) {
  for (const game::PlayerRecord& record : roster.records) {
    if (record.name.Trimmed() == text::UpperCase(name)) return record;
  }
  return std::nullopt;
}

// Every heavy caller starts from a score of its own, so that no two totals are equal and a
// stale list cannot hide behind a tie.
std::int16_t StartScore(int node) { return static_cast<std::int16_t>(10 * node); }

// A record as the callers of this test make them: a known name, the answers they give, a
// weight and a score that whole calls can reach.
std::string RecordProblem(const game::PlayerRecord& record, int nodes) {
  const std::string name = record.name.Trimmed();
  for (int node = 1; node <= nodes; ++node) {
    if (name == text::UpperCase(HeavyName(node))) {
      if (record.weight != 260 || record.nickname.Trimmed() != "THE TESTER" ||
          record.score < StartScore(node) || (record.score - StartScore(node)) % 500 != 0) {
        return "heavy " + name;
      }
      return "";
    }
    if (name == text::UpperCase(RookieName(node))) {
      if (record.height.Trimmed() != "6'2''" || record.age.Trimmed() != "30" ||
          record.nickname.Trimmed() != "CRUSHER" || record.weight < 205 ||
          (record.weight - 205) % 5 != 0 || record.score != 0) {
        return "rookie " + name;
      }
      return "";
    }
  }
  return "unknown name [" + name + "]";
}

// The shared files as another node finds them at any moment; problems, one a line.
std::string SharedProblems(const support::SharedFiles& files, int nodes) {
  std::string problems;
  if (!files.roster.whole) {
    problems += "roster of " + std::to_string(files.roster.bytes) + " bytes\n";
  }
  std::map<std::string, int> seen;
  for (const game::PlayerRecord& record : files.roster.records) {
    std::string problem = RecordProblem(record, nodes);
    if (!problem.empty()) problems += problem + "\n";
    if (++seen[record.name.Trimmed()] > 1)
      problems += "two records " + record.name.Trimmed() + "\n";
  }
  // Each list file is replaced whole, but a kill between the three renames may leave a list
  // one update behind the data file until the next call mends it: each must be complete, not
  // the same update (topten_kill_test.cpp holds the next call to that).
  problems += files.top_ten_problems;
  for (const door::TopTenEntry& entry : files.top_ten) {
    if (entry.name == door::kFreeName) continue;
    std::optional<game::PlayerRecord> record = FindRecord(files.roster, entry.name);
    if (!record || entry.score > record->score) problems += "list ahead for " + entry.name + "\n";
  }
  return problems;
}

KillAt DrawKill(std::mt19937& random) {
  int draw = std::uniform_int_distribution<int>(1, 20)(random);
  if (draw <= 9) return KillAt::kAnyMoment;
  if (draw <= 19) return KillAt::kWriteStretch;
  return KillAt::kNever;
}

// What the door writes after the answer to `step`.
std::string Stretch(const std::string& step) {
  if (step == "ring name") return "in the enrolment";
  if (step == "finish") return "in the workout's rewrite";
  if (step == "hold") return "in the win's score and list";
  return "in the drop file's write-back";
}

void Sleep(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }

// One call of node `node`: the heavy caller's match or the rookie's enrolment and training.
void PlayCall(const std::filesystem::path& folder, int node, std::mt19937& random,
              NodeTally& tally) {
  const bool heavy = std::uniform_int_distribution<int>(0, 1)(random) == 0;
  const KillAt kill_at = DrawKill(random);
  std::optional<game::PlayerRecord> rookie;
  if (!heavy) rookie = FindRecord(support::ReadSharedFiles(folder, false).roster, RookieName(node));
  Road road = heavy    ? support::HeavyRoad("n")
              : rookie ? support::LightRoad(1, "n", "n")
                       : support::NewPlayerRoad(1, "n", "n");

  support::DoorSys door_sys;
  door_sys.user_name = heavy ? HeavyName(node) : RookieName(node);
  door_sys.node_number = node;
  support::DoorCallOptions options;
  options.args = {support::WriteNodeCall(folder, node, door_sys)};
  std::unique_ptr<DoorCall> call = DoorCall::Start(folder, options);
  support::Walker walker(*call, 40);
  // The step after which the door writes (the stretch to aim at).
  std::size_t aim = 0;
  if (kill_at == KillAt::kWriteStretch) {
    std::vector<std::string> candidates =
        heavy    ? std::vector<std::string>{"hold", "offer"}
        : rookie ? std::vector<std::string>{"finish", "offer"}
                 : std::vector<std::string>{"ring name", "finish", "offer"};
    const std::string& name =
        candidates[std::uniform_int_distribution<std::size_t>(0, candidates.size() - 1)(random)];
    aim = support::StepIndex(road, name) + 1;
  }
  std::size_t reached = 0;  // steps whose screens the caller saw
  {
    std::unique_ptr<Killer> killer;
    if (kill_at == KillAt::kAnyMoment) {
      killer = std::make_unique<Killer>(call->pid(),
                                        std::uniform_real_distribution<double>(0, 28)(random));
    }
    const std::size_t stop = kill_at == KillAt::kWriteStretch ? aim : road.size();
    for (; reached < stop && walker.Walk(road, reached, reached + 1); ++reached) {
    }
    if (kill_at == KillAt::kWriteStretch && reached == aim) {
      // The writes follow the answer within milliseconds, except that the result screen's
      // pause of five seconds comes before the score and the list are written.
      const std::string& after = road[aim - 1].name;
      const double pause = after == "hold" ? 4.85 : 0;
      const double stretch = after == "hold" ? 0.3 : after == "offer" ? 0.005 : 0.01;
      Sleep(pause + std::uniform_real_distribution<double>(0, stretch)(random));
      call->Signal(SIGKILL);
    }
  }
  const std::optional<int> code = call->WaitExit(10);
  ++tally.calls;

  const bool killed = code == kKilled;
  const bool ended = code == door::kExitNormal;
  if (killed) {
    ++tally.kills;
    ++tally.kills_by[kill_at == KillAt::kAnyMoment ? "at any moment" : Stretch(road[aim - 1].name)];
  } else if (!ended) {
    tally.problems.push_back("exit " + (code ? std::to_string(*code) : "none") + " " +
                             walker.problem());
  } else if (kill_at != KillAt::kNever) {
    ++tally.late_kills;
  } else if (reached != road.size()) {
    tally.problems.push_back("an unkilled call went astray: " + walker.problem());
  }
  if (killed) {
    // The node's own drop file: as the BBS wrote it, or as the door wrote it back.
    const std::string drop =
        support::FileBytes(folder / ("node" + std::to_string(node)) / "DOOR.SYS");
    if (drop != support::DoorSysText(door_sys) &&
        (drop.size() < 2 || drop.compare(drop.size() - 2, 2, "\r\n") != 0 ||
         std::count(drop.begin(), drop.end(), '\n') != 52)) {
      ++tally.torn_drop_files;
    }
  }
  // Saved for certain once the caller saw the screen that follows the write.
  auto count = [&](Account& account, bool attempted, bool certain) {
    if (certain) {
      ++account.certain;
    } else if (attempted) {
      ++account.maybe;
    }
  };
  if (heavy) {
    const bool won = walker.fights() > 0 && walker.won();
    // The top-ten offer comes after the score and the list are written.
    count(tally.wins, won, won && (ended || reached > support::StepIndex(road, "offer")));
    if (ended && won) {
      // The next call after any kill works: this win is on the roster and, if it is good
      // enough, on the list.
      support::SharedFiles files = support::ReadSharedFiles(folder, false);
      std::optional<game::PlayerRecord> record = FindRecord(files.roster, HeavyName(node));
      bool listed = false;
      for (const door::TopTenEntry& entry : files.top_ten) {
        listed =
            listed || (entry.name == HeavyName(node) && record && entry.score == record->score);
      }
      if (!record || (!listed && record->score > files.top_ten.back().score)) {
        tally.problems.push_back("a won call is missing from the list: " + HeavyName(node));
      }
    }
  } else {
    if (!rookie) {
      const std::size_t ring = support::StepIndex(road, "ring name");
      count(tally.enrolled, reached > ring, reached > ring + 1);
    }
    const std::size_t finish = support::StepIndex(road, "finish");
    count(tally.sets, reached > finish, reached > finish + 1);
  }
  std::string problems = SharedProblems(support::ReadSharedFiles(folder, false), kNodes);
  if (!problems.empty()) {
    tally.problems.push_back("after call " + std::to_string(tally.calls) + ":\n" + problems);
  }
}

TEST(KillAnywhere, DoorsKilledAtRandomLeaveEverySharedFileWhole) {
  support::PlayFolder folder;
  folder.CopyHelpFile();
  std::vector<game::PlayerRecord> roster;
  for (int node = 1; node <= kNodes; ++node) {
    roster.push_back(support::Player(HeavyName(node), 260, StartScore(node)));
  }
  support::WriteRoster(folder.path(), roster);
  support::WriteTopTen(folder.path(), door::TopTenList{});

  const unsigned seed = std::random_device{}();
  std::cout << "seed " << seed << "\n";
  RecordProperty("seed", static_cast<int>(seed & 0x7FFFFFFF));
  const auto start = SteadyClock::now();
  std::vector<NodeTally> tallies(kNodes + 1);
  std::vector<std::thread> nodes;
  for (int node = 1; node <= kNodes; ++node) {
    nodes.emplace_back([&, node] {
      std::mt19937 random(seed + static_cast<unsigned>(node));
      NodeTally& tally = tallies[static_cast<std::size_t>(node)];
      while (std::chrono::duration<double>(SteadyClock::now() - start).count() < kRunSeconds - 30 &&
             tally.problems.empty()) {
        PlayCall(folder.path(), node, random, tally);
      }
    });
  }
  for (std::thread& node : nodes) node.join();
  const double seconds = std::chrono::duration<double>(SteadyClock::now() - start).count();

  int calls = 0;
  int kills = 0;
  int late = 0;
  int torn = 0;
  std::map<std::string, int> kills_by;
  for (int node = 1; node <= kNodes; ++node) {
    const NodeTally& tally = tallies[static_cast<std::size_t>(node)];
    EXPECT_EQ(tally.problems, std::vector<std::string>{}) << "node " << node;
    calls += tally.calls;
    kills += tally.kills;
    late += tally.late_kills;
    torn += tally.torn_drop_files;
    for (const auto& [where, count] : tally.kills_by) kills_by[where] += count;
  }
  const std::vector<std::string> leftovers = support::LeftoverTempFiles(folder.path());
  std::cout << kNodes << " nodes, " << calls << " calls, " << kills << " kills survived (" << late
            << " more came after the call had ended), " << torn << " drop files torn, "
            << leftovers.size() << " temporary files left by killed replacements, " << seconds
            << " s\n  kills:";
  for (const auto& [where, count] : kills_by) std::cout << " " << count << " " << where << ";";
  std::cout << "\n";
  RecordProperty("kills", kills);
  RecordProperty("calls", calls);
  // About 230 in the usual 80 s on two cores; far fewer means the callers went astray (a shorter
  // run is held to its share of 150).
  EXPECT_GE(kills, 150 * (kRunSeconds - 30) / 50);
  EXPECT_EQ(torn, 0) << "a drop file written back in part";

  // Each caller's record against what its calls saved for certain and what they may have.
  support::SharedFiles files = support::ReadSharedFiles(folder.path(), false);
  EXPECT_EQ(SharedProblems(files, kNodes), "");
  for (int node = 1; node <= kNodes; ++node) {
    const NodeTally& tally = tallies[static_cast<std::size_t>(node)];
    SCOPED_TRACE("node " + std::to_string(node));
    std::optional<game::PlayerRecord> heavy = FindRecord(files.roster, HeavyName(node));
    ASSERT_TRUE(heavy.has_value());
    EXPECT_GE(heavy->score, StartScore(node) + 500 * tally.wins.certain);
    EXPECT_LE(heavy->score, StartScore(node) + 500 * (tally.wins.certain + tally.wins.maybe));
    std::optional<game::PlayerRecord> rookie = FindRecord(files.roster, RookieName(node));
    if (tally.enrolled.certain > 0) {
      EXPECT_TRUE(rookie.has_value());
    }
    if (tally.enrolled.certain + tally.enrolled.maybe == 0) {
      EXPECT_FALSE(rookie.has_value());
    }
    if (rookie) {
      EXPECT_GE(rookie->weight, 205 + 5 * tally.sets.certain);
      EXPECT_LE(rookie->weight, 205 + 5 * (tally.sets.certain + tally.sets.maybe));
    }
  }
}

}  // namespace
