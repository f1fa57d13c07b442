// The roads of a call and the walker that follows them on the real door.
#include "support/caller_script.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <numeric>
#include <stdexcept>
#include <thread>

#include "game/grapp/match.h"
#include "game/lifting1/art.h"

namespace support {
namespace {

using Kind = Step::Kind;

// An empty `type` makes a step that only waits. Walk then types nothing, so the caller's mark
// stays where it was and the next step may match text that came with the same burst of output.
Step Wait(std::string name, std::string text, std::string type = "") {
  return Step{std::move(name), {std::move(text)}, std::move(type), Kind::kType, 0};
}

// The set number goes into the step names so that StepIndex can find each one: two sets give "lift
// 1", "set 1", "lift 2", "set 2", "finish". With no sets only "finish" remains, which leaves the
// menu at its first prompt.
void AddTraining(Road& road, int sets) {
  for (int set = 1; set <= sets; ++set) {
    road.push_back(Wait("lift " + std::to_string(set), prompt::kLift, "1\r"));
    road.push_back(Wait("set " + std::to_string(set), prompt::kSet));
  }
  road.push_back(Wait("finish", prompt::kLift, "15\r"));
}

// The "hold" step must come right before the fight's typing, because Fight throws its first hold
// without waiting for a prompt. The "result" step accepts a win or a loss, since the road is built
// before the outcome is known.
void AddMatchAndEnd(Road& road, const std::string& offer) {
  road.push_back(Step{"matchup", {prompt::kPressEnter}, "\r", Kind::kMatchup, 0});
  road.push_back(Step{"hold", {prompt::kHold}, "", Kind::kFight, 0});
  road.push_back(Step{"result", ResultLines(), "", Kind::kType, 0});
  road.push_back(Wait("offer", prompt::kOffer, offer));
  // Only a bare "n" or "N" leaves out the list; any other answer, an empty one included, adds the
  // wait for its ENTER prompt.
  if (offer != "n" && offer != "N") road.push_back(Wait("list", prompt::kPressEnter, "\r"));
}

// Without instructions the question is the last step added, and ToInstructions relies on that.
void AddGreeting(Road& road, bool instructions) {
  road.push_back(Wait("music", prompt::kMusic, "n"));
  road.push_back(Wait("title", prompt::kTitle));
  road.push_back(Wait("champion", prompt::kChampion));
  road.push_back(Wait("instructions", prompt::kInstructions, instructions ? "y" : "n"));
  if (instructions) {
    road.push_back(Wait("help page", prompt::kPageFull, "e"));
    road.push_back(Wait("help end", prompt::kPressEnter, "\r"));
  }
}

}  // namespace

std::vector<std::string> ResultLines() {
  std::vector<std::string> lines;
  for (const auto& pair : game::CheerLines()) lines.push_back(pair[0]);
  for (const auto& pair : game::JeerLines()) lines.push_back(pair[0]);
  return lines;
}

Road NewPlayerRoad(int sets, const std::string& gate_after, const std::string& offer,
                   const Enrolment& enrolment) {
  Road road;
  AddGreeting(road, true);
  road.push_back(Wait("new player", prompt::kNewPlayer, "y"));
  road.push_back(Wait("height", prompt::kHeight, enrolment.height));
  road.push_back(Wait("age", prompt::kAge, enrolment.age));
  road.push_back(Wait("sex", prompt::kSex, "m"));
  road.push_back(Wait("ring name", prompt::kRingName, enrolment.ring_name));
  // With no sets the first gate already gets the final answer and "gate again" is left out.
  // LightRoad differs: it answers "y" even for no sets and leaves through "finish".
  road.push_back(Wait("gate", prompt::kGate, sets > 0 ? "y" : gate_after));
  if (sets > 0) {
    AddTraining(road, sets);
    road.push_back(Wait("gate again", prompt::kGate, gate_after));
  }
  road.push_back(Wait("offer", prompt::kOffer, offer));
  if (offer != "n" && offer != "N") road.push_back(Wait("list", prompt::kPressEnter, "\r"));
  return road;
}

Road LightRoad(int sets, const std::string& gate_after, const std::string& offer) {
  Road road;
  AddGreeting(road, false);
  road.push_back(Wait("gate", prompt::kGate, "y"));
  AddTraining(road, sets);
  road.push_back(Wait("gate again", prompt::kGate, gate_after));
  road.push_back(Wait("offer", prompt::kOffer, offer));
  if (offer != "n" && offer != "N") road.push_back(Wait("list", prompt::kPressEnter, "\r"));
  return road;
}

Road HeavyRoad(const std::string& offer) {
  Road road;
  AddGreeting(road, false);
  AddMatchAndEnd(road, offer);
  return road;
}

Road TraineeRoad(int sets, const std::string& offer) {
  Road road;
  AddGreeting(road, false);
  road.push_back(Wait("gate", prompt::kGate, "y"));
  AddTraining(road, sets);
  AddMatchAndEnd(road, offer);
  return road;
}

Road ToInstructions() {
  Road road;
  AddGreeting(road, false);
  // An empty answer turns the last step into a pure wait, so the walk ends with the question still
  // open.
  road.back().type.clear();
  return road;
}

// When a name occurs twice, the first step wins.
std::size_t StepIndex(const Road& road, const std::string& name) {
  for (std::size_t i = 0; i < road.size(); ++i) {
    if (road[i].name == name) return i;
  }
  throw std::invalid_argument("no step " + name);
}

Walker::Walker(DoorCall& call, double step_timeout_seconds)
    : call_(call), step_timeout_(step_timeout_seconds) {}

// Returns false so that a caller can fail and return in one statement. The screen is dumped at
// that moment, before later output can change it.
bool Walker::Fail(const std::string& what) {
  problem_ = what + "; the caller's screen:\n" + call_.screen().Dump();
  return false;
}

bool Walker::Reach(const Step& step) {
  if (step.kind == Kind::kStall || step.wait.empty()) return true;
  // Which of several texts came is not kept; a step only needs one of them.
  bool reached = step.wait.size() == 1 ? call_.WaitFor(step.wait[0], step_timeout_)
                                       : call_.WaitForAny(step.wait, step_timeout_).has_value();
  return reached || Fail("step \"" + step.name + "\" never came");
}

// A `to` beyond the road is cut to its end, and an empty range succeeds without touching the call.
// The first failing step ends the walk, leaving the later ones unplayed.
bool Walker::Walk(const Road& road, std::size_t from, std::size_t to) {
  for (std::size_t i = from; i < to && i < road.size(); ++i) {
    const Step& step = road[i];
    if (!Reach(step)) return false;
    switch (step.kind) {
      case Kind::kType:
        if (!step.type.empty()) call_.Type(step.type);
        break;
      case Kind::kMatchup:
        // Cleared first, so a card that matches nobody leaves no opponent from an earlier match.
        // The card is read before ENTER is typed, while it is still on the screen.
        opponent_ = nullptr;
        for (const game::Opponent& candidate : game::Opponents()) {
          const std::string& name = candidate.card_name;
          // Just as many cells as the name is long are compared, so whatever follows the name on
          // the card does not matter.
          if (call_.screen().Text(7, 50, static_cast<int>(name.size())) == name) {
            opponent_ = &candidate;
          }
        }
        call_.Type(step.type);
        break;
      case Kind::kFight:
        if (!Fight()) return false;
        break;
      case Kind::kStall:
        std::this_thread::sleep_for(std::chrono::duration<double>(step.seconds));
        break;
    }
  }
  return true;
}

// Returns false only when an expected screen text is missing; a lost match is still a completed
// fight. `fights_` counts the start, so it includes a fight that breaks off.
bool Walker::Fight() {
  ++fights_;
  points_ = 0;
  won_ = false;
  std::array<int, game::kHoldCount> order{};
  std::iota(order.begin(), order.end(), 1);
  // Without a known opponent the base points rank the holds. Holds are numbered from 1 and the
  // table from 0, hence the minus one.
  auto value = [this](int hold) {
    return opponent_ != nullptr ? game::HoldValue(*opponent_, hold)
                                : game::HoldTable()[static_cast<std::size_t>(hold - 1)].base_points;
  };
  // Stable, so holds of equal value keep their number order and the same opponent gives the same
  // sequence.
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return value(a) > value(b); });
  std::array<int, game::kHoldCount> tries{};
  std::size_t next = 0;
  while (points_ < game::kWinningPoints && next < order.size()) {
    const int hold = order[next];
    // A hold is dropped one try before the spent attempt: if kSpentAttempt were 4, it would be
    // thrown three times. `hold` was copied before `next` moves on, so the last try is still typed
    // below.
    if (++tries[static_cast<std::size_t>(hold - 1)] >= game::kSpentAttempt - 1) ++next;
    call_.Type(std::to_string(hold) + "\r");
    if (!call_.WaitFor(prompt::kHold, step_timeout_)) {
      return Fail("no Hold: prompt after hold " + std::to_string(hold));
    }
    const std::string row = call_.screen().RowText(23);
    const std::size_t at = row.find("Your score is: ");
    if (at == std::string::npos) return Fail("no score line");
    // 15 is the length of "Your score is: ". strtol stops at the first character after the digits,
    // so "Your score is: 450  " gives 450.
    points_ = static_cast<int>(std::strtol(row.c_str() + at + 15, nullptr, 10));
  }
  won_ = points_ >= game::kWinningPoints;
  call_.Type("22\r");
  return true;
}

}  // namespace support
