// A caller who vanishes anywhere in a call, on the real program: at every question of the
// greeting, the enrolment, the weight gate and the weight room, during the door's pauses (the
// title, the champion, a set of lifts, the result screen), at the matchup card, at the first
// hold, at the top-ten offer and list, in a sysop chat, and while a long help file is being
// sent to a caller who has stopped reading. Each way a line goes: the pty's master closed,
// SIGHUP, SIGTERM, the socket reset, the socket closed (the socket as standard I/O, and
// closed also when inherited under the number a DOOR32.SYS names).
//
// Every case must end the door by itself within a second of the hang-up, with the drop file
// written back for the BBS, the roster a whole number of valid records holding exactly what
// the call had saved by then, and the three top-ten files complete. One test runs every
// place on every way of vanishing at once (175 doors), each in a play folder of its own, so that
// the door's own pauses (2 s for the ANSI answer, 8 s title, 6 s champion, 12 s a set) are waited
// out once. The pauses are tried again with bytes typed ahead into them (the door must see the
// hang-up whatever is still buffered), on a UNIX socket as well, and the door's CPU time from the
// hang-up to its end must stay under 20 ms: it sleeps until it sees the hang-up, never spins.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <iostream>
#include <map>
#include <thread>

#include "door/vantry/kit.h"
#include "support/caller_script.h"
#include "support/door_call.h"
#include "support/play_folder.h"
#include "support/proc_stats.h"
#include "support/sanitized.h"
#include "support/shared_files.h"
#include "support/side_by_side.h"

namespace {

using support::kSanitized;

using support::DoorCall;
using support::PlayFolder;
using support::Road;
using support::Vanish;

// What the roster holds for the caller once the call is gone.
enum class Saved {
  kNothing,   // the roster as it was
  kEnrolled,  // the new wrestler's record, 205 lbs
  kTrained,   // the record after one finished set of squats, 210 lbs
  kWon,       // the returning wrestler's score + 500, and the top ten with it
};

enum class RoadKind { kNewPlayer, kHeavy, kLongHelp, kChat };

struct Target {
  std::string step;  // the step on whose screen the caller vanishes, before answering it
  RoadKind road;
  Saved saved;
  std::string type_ahead = "";  // typed just before the hang-up, still unread by the door
};

// What a caller types ahead into a pause: the telnet ENTER of CR NUL and a word behind it.
const std::string kTypeAhead = std::string("\r\0", 2) + "abc";

const std::vector<Target>& Targets() {
  static const std::vector<Target> targets = {
      {"music", RoadKind::kNewPlayer, Saved::kNothing},
      {"title", RoadKind::kNewPlayer, Saved::kNothing},     // in the 8-second pause
      {"champion", RoadKind::kNewPlayer, Saved::kNothing},  // in the 6-second pause
      {"instructions", RoadKind::kNewPlayer, Saved::kNothing},
      {"help page", RoadKind::kNewPlayer, Saved::kNothing},
      {"new player", RoadKind::kNewPlayer, Saved::kNothing},
      {"height", RoadKind::kNewPlayer, Saved::kNothing},
      {"age", RoadKind::kNewPlayer, Saved::kNothing},
      {"sex", RoadKind::kNewPlayer, Saved::kNothing},
      {"ring name", RoadKind::kNewPlayer, Saved::kNothing},
      {"gate", RoadKind::kNewPlayer, Saved::kEnrolled},
      {"lift 1", RoadKind::kNewPlayer, Saved::kEnrolled},
      {"set 1", RoadKind::kNewPlayer, Saved::kEnrolled},  // gains are kept only at the end
      {"gate again", RoadKind::kNewPlayer, Saved::kTrained},
      {"offer", RoadKind::kNewPlayer, Saved::kTrained},
      {"list", RoadKind::kNewPlayer, Saved::kTrained},
      {"matchup", RoadKind::kHeavy, Saved::kNothing},
      {"hold", RoadKind::kHeavy, Saved::kNothing},
      {"result", RoadKind::kHeavy, Saved::kWon},  // in the result screen's 5-second pause
      {"long help", RoadKind::kLongHelp, Saved::kNothing},
      {"chat", RoadKind::kChat, Saved::kNothing},
      // The pauses again, with bytes typed ahead waiting in the door's buffers.
      {"title", RoadKind::kNewPlayer, Saved::kNothing, kTypeAhead},
      {"champion", RoadKind::kNewPlayer, Saved::kNothing, kTypeAhead},
      {"set 1", RoadKind::kNewPlayer, Saved::kEnrolled, kTypeAhead},
      {"result", RoadKind::kHeavy, Saved::kWon, kTypeAhead},
  };
  return targets;
}

// Two other wrestlers who must come through every call untouched.
std::vector<game::PlayerRecord> Others() {
  return {support::Player("Other One", 300, 1500, "BONECRUSHER"),
          support::Player("Second Other", 220, 0, "SLIM")};
}

door::TopTenList SeedTopTen() {
  door::TopTenList list{};
  list[0] = door::TopTenEntry{1500, "Other One"};
  return list;
}

constexpr int kLongHelpLines = 10000;  // 960 KB, within what the door reads of a text file

// A help file that is one long stream: every line is ANSI art ending in an escape sequence, so
// the door sends them all without a page prompt, 80 visible characters (one row) each.
std::string LongHelpFile() {
  std::string file;
  for (int line = 1; line <= kLongHelpLines; ++line) {
    std::string text = "LONGHELP " + std::to_string(100000 + line) + " ";
    text.resize(80, '.');
    file += "\x1b[1;37;40m" + text + "\x1b[0m\r\n";
  }
  return file;
}

Road RoadOf(RoadKind kind) {
  switch (kind) {
    case RoadKind::kHeavy:
      return support::HeavyRoad("y");
    case RoadKind::kLongHelp:
    case RoadKind::kChat: {
      Road road = support::NewPlayerRoad(1, "n", "y");
      road.resize(support::StepIndex(road, "help page"));
      return road;
    }
    case RoadKind::kNewPlayer:
      break;
  }
  return support::NewPlayerRoad(1, "n", "y");
}

struct Outcome {
  std::string problem;  // a walk that went wrong before the hang-up
  std::optional<int> exit_code;
  double seconds_to_exit = 0;
  double cpu_to_exit = -1;  // the door's time on a CPU from the hang-up to its end
  bool won = false;
  long long written_before_file = 0;  // the door's writes up to the instructions question
  long long written_of_file = 0;      // its writes from then to the hang-up
};

// A caller's line and the way it goes. A DOOR32.SYS call inherits its socket under the number
// that the drop file names, and gets no write-back.
struct LineCase {
  Vanish how;
  bool door32 = false;
  bool unix_socket = false;  // a UNIX stream socket as standard I/O, in place of TCP
};
constexpr int kDoor32Descriptor = 5;

std::string Door32Sys() {
  return "2\n" + std::to_string(kDoor32Descriptor) +
         "\n115200\nSynchronet 3.19c\n42\nJohn Smith\nThe Hammer\n60\n45\n1\n1\n";
}

void Prepare(const PlayFolder& folder, const Target& target, const LineCase& line) {
  if (line.door32) {
    folder.WriteConfig("DOOR32.SYS");
    folder.WriteFile("DOOR32.SYS", Door32Sys());
  } else {
    folder.WriteCall();
  }
  if (target.road == RoadKind::kLongHelp) {
    folder.WriteFile("PLAYER.HLP", LongHelpFile());
  } else {
    folder.CopyHelpFile();
  }
  std::vector<game::PlayerRecord> roster = Others();
  if (target.road == RoadKind::kHeavy) roster.push_back(support::Player("John Smith", 260, 0));
  support::WriteRoster(folder.path(), roster);
  support::WriteTopTen(folder.path(), SeedTopTen());
}

Outcome Play(const PlayFolder& folder, const Target& target, const LineCase& line) {
  const Vanish how = line.how;
  Outcome outcome;
  std::unique_ptr<support::ConsolePty> console;
  support::DoorCallOptions options;
  options.line = support::LineOf(how);
  options.socket_descriptor = line.door32 ? kDoor32Descriptor : -1;
  options.unix_socket = line.unix_socket;
  // Small buffers, so that the caller who stops reading soon holds the door up; a UNIX socket
  // keeps its own (a 4 KiB one holds less than a kilobyte of the file).
  options.socket_buffer_bytes = target.road == RoadKind::kLongHelp && !line.unix_socket ? 4096 : 0;
  if (target.road == RoadKind::kChat) {
    console = std::make_unique<support::ConsolePty>();
    options.env = {console->EnvEntry()};
  }
  std::unique_ptr<DoorCall> call = DoorCall::Start(folder.path(), options);
  support::Walker walker(*call);
  Road road = RoadOf(target.road);
  bool reached = false;
  switch (target.road) {
    case RoadKind::kNewPlayer:
    case RoadKind::kHeavy: {
      std::size_t at = support::StepIndex(road, target.step);
      reached = walker.Walk(road, 0, at) && walker.Reach(road[at]);
      outcome.won = walker.won();
      break;
    }
    case RoadKind::kLongHelp:
      // The caller asks for the instructions and reads nothing more: the door's sends pile up
      // until the line's buffers are full, and the door waits in the middle of the file.
      reached = walker.Walk(road, 0, road.size() - 1) && walker.Reach(road.back());
      outcome.written_before_file = call->BytesSent();
      walker.Walk(road, road.size() - 1, road.size());
      std::this_thread::sleep_for(std::chrono::seconds(1));
      outcome.written_of_file = call->BytesSent() - outcome.written_before_file;
      break;
    case RoadKind::kChat:
      reached = walker.Reach(road[0]);
      if (reached) {
        console->Drain(0.05);
        console->Type("\x1b[21~");  // F10
        reached = call->WaitFor(support::prompt::kChat, 10);
        console->Drain(0.05);
      }
      break;
  }
  if (!reached) {
    outcome.problem = walker.problem().empty() ? "the target never came" : walker.problem();
    return outcome;
  }
  // Whatever stands here at the end was written back.
  if (!line.door32) folder.WriteFile("DOOR.SYS", "");
  if (!target.type_ahead.empty()) call->Type(target.type_ahead);
  std::optional<support::ProcCpu> cpu_before = support::ReadProcCpu(call->pid());
  const auto gone = std::chrono::steady_clock::now();
  call->Vanish(how);
  // Until the door has ended (a zombie, its CPU time final): a console nobody reads could hold
  // it up, and the BBS's sysop terminal is always read.
  for (int i = 0; i < 2500 && !support::Ended(call->pid()); ++i) {
    if (console) console->Drain(0);
    call->Drain(0.002);
  }
  std::optional<support::ProcCpu> cpu_after = support::ReadProcCpu(call->pid());
  outcome.exit_code = call->WaitExit(5);
  outcome.seconds_to_exit =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - gone).count();
  if (cpu_before && cpu_after) {
    outcome.cpu_to_exit = cpu_after->exact_seconds - cpu_before->exact_seconds;
  }
  return outcome;
}

void ExpectRoster(const PlayFolder& folder, const Target& target, const Outcome& outcome) {
  support::RosterFile roster = support::ReadRoster(folder.path());
  EXPECT_TRUE(roster.whole) << roster.bytes << " bytes";
  std::vector<game::PlayerRecord> expected = Others();
  game::PlayerRecord john = support::Player("John Smith", 205, 0, "CRUSHER", "6'2''", "30");
  switch (target.saved) {
    case Saved::kNothing:
      if (target.road == RoadKind::kHeavy) expected.push_back(support::Player("John Smith", 260));
      break;
    case Saved::kEnrolled:
      expected.push_back(john);
      break;
    case Saved::kTrained:
      john.weight = 210;
      expected.push_back(john);
      break;
    case Saved::kWon:
      expected.push_back(support::Player("John Smith", 260, outcome.won ? 500 : 0));
      break;
  }
  EXPECT_EQ(roster.records, expected);
}

void ExpectTopTen(const PlayFolder& folder, const Target& target, const Outcome& outcome) {
  std::string problems = support::TopTenProblems(folder.path());
  EXPECT_EQ(problems, "");
  if (!problems.empty()) return;
  door::TopTenList expected = SeedTopTen();
  if (target.saved == Saved::kWon && outcome.won) {
    door::MergeTopTen(expected, 500, "John Smith");  // the won score reaches the list
  }
  EXPECT_EQ(support::ReadTopTen(folder.path()), expected);
}

std::string LineCaseName(const LineCase& line) {
  return std::string(line.door32 ? "Door32" : "") + (line.unix_socket ? "Unix" : "") +
         support::VanishName(line.how);
}

// The ways a line goes.
const std::vector<LineCase>& LineCases() {
  static const std::vector<LineCase> lines = {LineCase{Vanish::kPtyClosed},
                                              LineCase{Vanish::kSighup},
                                              LineCase{Vanish::kSigterm},
                                              LineCase{Vanish::kSocketReset},
                                              LineCase{Vanish::kSocketClosed},
                                              LineCase{Vanish::kSocketClosed, true},
                                              LineCase{Vanish::kSocketClosed, false, true}};
  return lines;
}

// Every place with every way of vanishing: all the doors side by side, each in a play folder
// of its own, so that the door's real pauses pass once for all.
TEST(HangUp, AtEveryPlaceOfACallOnEveryLineTheDoorEndsAtOnceAndLosesNothing) {
  struct Run {
    const Target* target;
    const LineCase* line;
    std::unique_ptr<PlayFolder> folder;
    Outcome outcome;
  };
  std::vector<Run> runs;
  for (const LineCase& line : LineCases()) {
    for (const Target& target : Targets()) {
      runs.push_back({&target, &line, std::make_unique<PlayFolder>(), {}});
      Prepare(*runs.back().folder, target, line);
    }
  }
  support::SideBySide(runs.size(), [&runs](std::size_t i) {
    Run& run = runs[i];
    run.outcome = Play(*run.folder, *run.target, *run.line);
  });

  std::map<std::string, std::pair<double, double>> slowest_and_busiest;  // by line
  for (const Run& run : runs) {
    const Target& target = *run.target;
    const LineCase& line = *run.line;
    const Outcome& outcome = run.outcome;
    const PlayFolder& folder = *run.folder;
    SCOPED_TRACE("vanished at \"" + target.step + "\"" +
                 (target.type_ahead.empty() ? "" : " with bytes typed ahead") + " (" +
                 LineCaseName(line) + "), folder " + folder.path().string());
    EXPECT_EQ(outcome.problem, "");
    if (!outcome.problem.empty()) continue;
    EXPECT_EQ(outcome.exit_code, door::kExitNormal);
    EXPECT_LT(outcome.seconds_to_exit, 1.0);
    // The door sleeps until it sees the hang-up, then ends: it never spins on it. (A sanitizer
    // build spends its own time on the way out.)
    EXPECT_GE(outcome.cpu_to_exit, 0);
    if (!kSanitized) {
      EXPECT_LT(outcome.cpu_to_exit, 0.020);
    }
    std::pair<double, double>& worst = slowest_and_busiest[LineCaseName(line)];
    worst.first = std::max(worst.first, outcome.seconds_to_exit);
    worst.second = std::max(worst.second, outcome.cpu_to_exit);
    if (target.road == RoadKind::kHeavy && target.saved == Saved::kWon) {
      EXPECT_TRUE(outcome.won) << "the match was lost: the win screen was not tried";
    }
    if (target.road == RoadKind::kLongHelp) {
      // The caller hung up in the middle of the file: the door had sent a good part of it, and
      // was held up by the caller who read nothing, far from its end.
      EXPECT_GT(outcome.written_of_file, 4096);
      EXPECT_LT(outcome.written_of_file, static_cast<long long>(LongHelpFile().size() / 2));
    }
    if (line.door32) {
      EXPECT_EQ(folder.ReadFile("DOOR32.SYS"), Door32Sys());
    } else {
      const std::string door_sys = folder.ReadFile("DOOR.SYS");
      EXPECT_EQ(std::count(door_sys.begin(), door_sys.end(), '\n'), 52);
      EXPECT_EQ(door_sys.substr(0, 7), "COM1:\r\n");
      EXPECT_NE(door_sys.find("\r\nJohn Smith\r\n"), std::string::npos);
    }
    ExpectRoster(folder, target, outcome);
    ExpectTopTen(folder, target, outcome);
    EXPECT_EQ(support::LeftoverTempFiles(folder.path()), std::vector<std::string>{});
    EXPECT_FALSE(folder.Exists("VANTRY.ERR"));
  }
  double slowest = 0;
  for (const auto& [name, worst] : slowest_and_busiest) {
    std::cout << name << ": " << Targets().size() << " places, the slowest end after the hang-up "
              << worst.first * 1000 << " ms, the most door CPU after it " << worst.second * 1000
              << " ms\n";
    slowest = std::max(slowest, worst.first);
  }
  RecordProperty("slowest_exit_ms", static_cast<int>(slowest * 1000));
}

}  // namespace
