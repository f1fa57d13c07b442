// A caller who plays whole calls of the real door as fast as its screens allow: the prompts as
// the caller sees them, the roads of a call as lists of steps, and a walker that follows a road
// on a DoorCall. The fault tests stop a walk at any step to make the caller vanish there, or
// kill the door, or just play many calls at once.
//
// The match is played the way a caller who reads the screen would: the opponent is known from
// the matchup card, the holds are tried best first (the opponent's three strengths score most),
// the score line is read after every hold, and the caller quits with "22" as soon as it shows
// 2000 or more (a win) or when every hold is spent (a loss).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "game/grapp/opponent.h"
#include "support/door_call.h"

namespace support {

namespace prompt {
inline constexpr char kMusic[] = "Does your communications program have music capabilities? ";
inline constexpr char kTitle[] = "Brawlton";
inline constexpr char kChampion[] = "is the...";
inline constexpr char kInstructions[] = "Would you like instructions? (Y/N) ";
inline constexpr char kPageFull[] = "to Continue or";
inline constexpr char kPressEnter[] = "Press <ENTER> to Continue";
inline constexpr char kNewPlayer[] = "New Player? (Y/N) ";
inline constexpr char kHeight[] = "What's your height (Example 5'11'')? ";
inline constexpr char kAge[] = "What's your age? ";
inline constexpr char kSex[] = "What's your sex? (M/F) ";
inline constexpr char kRingName[] = "What do you call yourself, Tough Guy? ";
inline constexpr char kGate[] = "Do you wish to lift weights? (y/n) ";
inline constexpr char kLift[] = "Lift: ";
inline constexpr char kSet[] = "Come on, You can do it!!!";
inline constexpr char kMatchup[] = "Today's Matchup";
inline constexpr char kHold[] = "Hold: ";
inline constexpr char kOffer[] = "Would you like to see the Top Ten List? [Y/n] > ";
inline constexpr char kChat[] = "Sysop CHAT active at ";
inline constexpr char kFarewell[] = "Thank you for using Brawlton";
}  // namespace prompt

// The first lines of the five win and the five lose screens' cheers and jeers.
std::vector<std::string> ResultLines();

struct Step {
  enum class Kind {
    kType,     // wait for one of `wait`, then type `type`
    kMatchup,  // wait for the matchup card's ENTER prompt, note the opponent, press ENTER
    kFight,    // wait for the first "Hold: " prompt and play the match to its "22"
    kStall,    // read nothing for `seconds` (the door's output piles up unread)
  };
  std::string name;
  std::vector<std::string> wait;
  std::string type;
  Kind kind = Kind::kType;
  double seconds = 0;
};
using Road = std::vector<Step>;

// What a new player answers: the same every time unless changed.
struct Enrolment {
  std::string height = "6'2''\r";
  std::string age = "30";
  std::string ring_name = "Crusher\r";
};

// A caller not on the roster: asks for the instructions (PLAYER.HLP paged, left with "E"),
// enrols, trains `sets` sets of squats (5 lbs each), finishes the workout and then answers
// the weight gate with `gate_after` ("n" declines the ring; a caller who reached 250 lbs skips
// the gate and goes on to the match, which the road then does not cover); then answers the
// top-ten offer with `offer` ("y" adds the list's ENTER prompt).
Road NewPlayerRoad(int sets = 1, const std::string& gate_after = "n",
                   const std::string& offer = "y", const Enrolment& enrolment = {});
// A returning caller under 250 lbs who trains `sets` sets and then answers the gate, which
// shows again unless the sets reached 250 lbs, with `gate_after`; then the top-ten offer.
Road LightRoad(int sets, const std::string& gate_after = "n", const std::string& offer = "n");
// A caller whose record weighs 250 lbs or more: no instructions, straight to the match, which
// is fought to its end; the result screen; the top-ten offer answered with `offer`.
Road HeavyRoad(const std::string& offer = "n");
// A returning caller under 250 lbs who trains `sets` sets of squats at the gate ("y") and so
// reaches the ring in the same call: the match and the rest as HeavyRoad.
Road TraineeRoad(int sets, const std::string& offer = "n");
// The greeting's steps up to the instructions question, which is reached and left unanswered.
Road ToInstructions();
// The index of the step named `name` (throws when there is none).
std::size_t StepIndex(const Road& road, const std::string& name);

class Walker {
 public:
  explicit Walker(DoorCall& call, double step_timeout_seconds = 30);

  // Runs steps [from, to) of `road`; false (with problem()) when a wait timed out.
  bool Walk(const Road& road, std::size_t from, std::size_t to);
  bool Walk(const Road& road) { return Walk(road, 0, road.size()); }
  // Only the waiting part of one step: true when its text came.
  bool Reach(const Step& step);

  const std::string& problem() const { return problem_; }
  const game::Opponent* opponent() const { return opponent_; }
  // The match points the score line showed last, and whether the caller quit with a win.
  int points() const { return points_; }
  bool won() const { return won_; }
  int fights() const { return fights_; }

 private:
  bool Fight();
  bool Fail(const std::string& what);

  DoorCall& call_;
  double step_timeout_;
  std::string problem_;
  const game::Opponent* opponent_ = nullptr;
  int points_ = 0;
  bool won_ = false;
  int fights_ = 0;
};

}  // namespace support
