// The in-process figures, measured with Google Benchmark: the roster lookup and enrolment with
// 10^3, 10^5 and 10^6 players, UpdateTopTen beside a roster of 100,000, and a whole call in
// virtual time (the simulated platform skips its pauses, so what is left is the door's work).
//
// The rosters are written once per size into a play folder and stay in the page cache, as the
// roster of a busy board does.
#include "scale_bench.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>

#include "call_scripts.h"
#include "door/vantry/kit.h"
#include "door/vantry/state.h"
#include "door/vantry/vantry.h"
#include "game/brt1/main_flow.h"
#include "game/brt1/roster.h"
#include "support/play_folder.h"
#include "support/sim_call.h"

namespace bench {
namespace {

std::string PlayerName(std::int64_t number) {
  char name[32];
  std::snprintf(name, sizeof name, "PLAYER %07lld", static_cast<long long>(number));
  return name;
}

// `players` records named PLAYER 0000001 ... in one buffer.
std::string RosterBytes(std::int64_t players) {
  std::string bytes;
  bytes.reserve(static_cast<std::size_t>(players) * game::kRecordSize);
  game::PlayerRecord record;
  record.height.Set("6'0''");
  record.age.Set("30");
  record.nickname.Set("THE CRUSHER");
  record.weight = 260;
  for (std::int64_t n = 1; n <= players; ++n) {
    record.name.Set(PlayerName(n));
    game::RecordBytes encoded = game::EncodeRecord(record);
    bytes.append(encoded.begin(), encoded.end());
  }
  return bytes;
}

// A play folder holding a roster of `players`, made once per size and kept for the run.
support::PlayFolder& RosterFolder(std::int64_t players) {
  static std::map<std::int64_t, std::unique_ptr<support::PlayFolder>> folders;
  auto& folder = folders[players];
  if (!folder) {
    folder = std::make_unique<support::PlayFolder>();
    folder->WriteFile(game::kRosterFile, RosterBytes(players));
  }
  return *folder;
}

// Works in `folder` while it lives, as the door works in its own folder.
class InFolder {
 public:
  explicit InFolder(const std::filesystem::path& folder)
      : previous_(std::filesystem::current_path()) {
    std::filesystem::current_path(folder);
  }
  ~InFolder() { std::filesystem::current_path(previous_); }

 private:
  std::filesystem::path previous_;
};

void BM_RosterLookupLast(benchmark::State& state) {
  const std::int64_t players = state.range(0);
  InFolder here(RosterFolder(players).path());
  const std::string name = PlayerName(players);
  for (auto _ : state) {
    auto found = game::FindPlayer(name);
    if (!found || found->number != players) state.SkipWithError("the last record was not found");
    benchmark::DoNotOptimize(found);
  }
}

void BM_RosterLookupAbsent(benchmark::State& state) {
  InFolder here(RosterFolder(state.range(0)).path());
  for (auto _ : state) {
    auto found = game::FindPlayer("NOBODY AT ALL");
    if (found) state.SkipWithError("an absent name was found");
    benchmark::DoNotOptimize(found);
  }
}

// A new wrestler enrolled: the lookup that finds no record, then the append. The roster is cut
// back to its size between the runs, outside the timing.
void BM_RosterEnrol(benchmark::State& state) {
  const std::int64_t players = state.range(0);
  support::PlayFolder& folder = RosterFolder(players);
  InFolder here(folder.path());
  const auto size = static_cast<off_t>(players * static_cast<std::int64_t>(game::kRecordSize));
  game::PlayerRecord record;
  for (auto _ : state) {
    std::int32_t number = game::EnrolPlayer("A NEW WRESTLER", record);
    state.PauseTiming();
    bool cut = truncate(std::string(game::kRosterFile).c_str(), size) == 0;
    state.ResumeTiming();
    if (number != players + 1 || !cut) {
      state.SkipWithError(cut ? "enrolled at the wrong place" : "cannot cut the roster back");
      break;
    }
  }
}

void BM_UpdateTopTen(benchmark::State& state) {
  support::SimCall call;
  call.folder.WriteCall();
  call.folder.WriteFile(game::kRosterFile, RosterBytes(state.range(0)));
  int code = call.Run([&state] {
    door::state.program_title = "Brawlton";
    door::state.program_version = " v1.0";
    door::state.door_id = "BRT1";
    door::StartDoor();
    double score = 0;
    for (auto _ : state) {
      score += 500;  // a new best score every time: the list changes and is rewritten
      door::UpdateTopTen(score);
    }
  });
  if (code != door::kExitNormal) state.SkipWithError("the call did not end normally");
}

void BM_SimulatedCall(benchmark::State& state) {
  const std::string roster = state.range(0) > 0 ? RosterBytes(state.range(0)) : std::string();
  for (auto _ : state) {
    state.PauseTiming();
    auto call = std::make_unique<support::SimCall>();
    call->folder.WriteCall();
    call->folder.CopyHelpFile();
    if (!roster.empty()) call->folder.WriteFile(game::kRosterFile, roster);
    for (const ScriptStep& step : NewPlayerCall()) call->When(step.text, step.typed);
    state.ResumeTiming();
    int code = call->Run(game::Brt1Main);
    state.PauseTiming();
    const bool ended = code == door::kExitNormal && call->ScriptDone();
    const std::string pending = call->PendingStep();
    call.reset();
    state.ResumeTiming();
    if (!ended) {
      state.SkipWithError(("the simulated call did not end normally: " + pending).c_str());
      break;
    }
  }
}

BENCHMARK(BM_RosterLookupLast)->Arg(1000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RosterLookupAbsent)
    ->Arg(1000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RosterEnrol)->Arg(1000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UpdateTopTen)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SimulatedCall)->Arg(0)->Arg(100000)->Unit(benchmark::kMillisecond);

// Passes every run on to the console (on stderr) and keeps its time per iteration.
class Collector : public benchmark::ConsoleReporter {
 public:
  Collector() : ConsoleReporter(OO_Tabular) {}
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Iteration) continue;
      Result& result = results[run.benchmark_name()];
      result.error = run.error_occurred ? run.error_message : std::string();
      result.seconds = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
    }
    ConsoleReporter::ReportRuns(runs);
  }
  struct Result {
    double seconds = 0;
    std::string error;
  };
  std::map<std::string, Result> results;
};

}  // namespace

void ScaleFigures(Table& table, int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  Collector collector;
  collector.SetOutputStream(&std::cerr);
  collector.SetErrorStream(&std::cerr);
  benchmark::RunSpecifiedBenchmarks(&collector);

  auto time = [&](const std::string& name) -> std::optional<double> {
    auto it = collector.results.find(name);
    if (it == collector.results.end()) return std::nullopt;
    if (!it->second.error.empty()) throw std::runtime_error(name + ": " + it->second.error);
    return it->second.seconds;
  };
  struct Size {
    int players;
    const char* label;
    double goal;  // 0: none
    const char* goal_text;
  };
  const Size sizes[] = {{1000, "10^3", 0, ""},
                        {100000, "10^5", 0.020, "< 20 ms"},
                        {1000000, "10^6", 0.100, "< 100 ms"}};
  for (const char* kind : {"lookup", "enrolment"}) {
    for (const Size& size : sizes) {
      const std::string arg = "/" + std::to_string(size.players);
      std::optional<double> main = std::string(kind) == "lookup" ? time("BM_RosterLookupLast" + arg)
                                                                 : time("BM_RosterEnrol" + arg);
      if (!main) continue;
      std::string measured = Ms(*main, 3);
      if (std::string(kind) == "lookup") {
        if (std::optional<double> absent = time("BM_RosterLookupAbsent" + arg)) {
          measured += " (the last record; an absent name " + Ms(*absent, 3) + ")";
        }
      }
      // Enrolment has only the 10^6 goal.
      const bool has_goal =
          size.goal > 0 && (std::string(kind) == "lookup" || size.players == 1000000);
      table.Add({std::string("roster ") + kind + ", " + size.label + " players", measured,
                 has_goal ? size.goal_text : "",
                 has_goal ? std::optional<bool>(*main < size.goal) : std::nullopt});
    }
    std::optional<double> small = std::string(kind) == "lookup" ? time("BM_RosterLookupLast/100000")
                                                                : time("BM_RosterEnrol/100000");
    std::optional<double> large = std::string(kind) == "lookup"
                                      ? time("BM_RosterLookupLast/1000000")
                                      : time("BM_RosterEnrol/1000000");
    if (small && large && *small > 0) {
      // Linear: the time of one player's record stays about the same as the roster grows. The
      // 10^6 roster no longer fits the processor's cache, which costs a little per record.
      double growth = *large / *small;
      table.Add({std::string("roster ") + kind + " growth from 10^5 to 10^6 players",
                 Fixed(growth, 1) + "x the time for 10x the players (" +
                     Fixed(*small / 1e5 * 1e9, 1) + " then " + Fixed(*large / 1e6 * 1e9, 1) +
                     " ns a player)",
                 "linear (time a player within 2x)", growth < 20});
    }
  }
  if (std::optional<double> update = time("BM_UpdateTopTen/100000")) {
    table.Add({"UpdateTopTen beside a roster of 100,000 (three files replaced, each fsynced)",
               Ms(*update, 3), "report", std::nullopt});
  }
  if (std::optional<double> call = time("BM_SimulatedCall/0")) {
    table.Add({"whole simulated call without its pauses (new player, virtual time)", Ms(*call, 2),
               "report", std::nullopt});
  }
  if (std::optional<double> call = time("BM_SimulatedCall/100000")) {
    table.Add({"the same call beside a roster of 100,000", Ms(*call, 2), "report", std::nullopt});
  }
}

}  // namespace bench
