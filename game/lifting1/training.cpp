// The weight room: the menu, the "Lift: " prompt, the sets and the roster write at the end.
// Gains live only in this call's copy of the weight until the workout is finished, so a call
// that ends during training loses them.
#include "game/lifting1/training.h"

#include <string>

#include "door/vantry/numbers.h"
#include "door/vantry/vantry.h"

namespace game {
namespace {

using door::Print;

void Menu() {
  door::ClearScreen();
  Print("Weight Training", 6, 0, 0, 0, 3, 0, 1, 1, 0);
  Print("---------------", 6, 0, 0, 0, 4, 0, 1, 1, 0);
  Print("<1> Squats           <5> Upright Rows        <9> Leg Extensions", 15, 0, 0, 0, 5, 0, 1, 1,
        0);
  Print("<2> Bench Press      <6> Curls               <10> Pulldowns    ", 15, 0, 0, 0, 6, 0, 1, 1,
        0);
  Print("<3> Press            <7> Leg Press                             ", 15, 0, 0, 0, 7, 0, 1, 1,
        0);
  Print("<4> Deadlift         <8> Hack Squats                           ", 15, 0, 0, 0, 8, 0, 1, 1,
        0);
  Print("                 <15> Finished the Workout                     ", 15, 0, 0, 0, 10, 0, 1, 1,
        0);
}

}  // namespace

const std::array<Exercise, 10>& ExerciseTable() {
  static const std::array<Exercise, 10> table{{
      {"Squats", "Squating 250 lbs. for 10 repetitions...", 5},
      {"Bench Press", "Bench Pressing 150 lbs. for 10 repetitions...", 5},
      {"Press", "Pressing 50 lbs. for 10 repetitions...", 2},
      {"Deadlift", "Deadlifting 300 lbs. for 10 repetitions...", 5},
      {"Upright Rows", "Upright Rowing 50 lbs. for 10 repetitions...", 2},
      {"Curls", "Curling 50 lbs. for 10 repetitions...", 2},
      {"Leg Press", "Leg Pressing 300 lbs. for 10 repetitions...", 5},
      {"Hack Squats", "Hack Squating 225 lbs. for 10 repetitions...", 5},
      {"Leg Extensions", "Doing Leg Extensions with 60 lbs. for 10 repetitions...", 5},
      {"Pulldowns", "Doing Pulldowns with 120 lbs. for 10 repetitions...", 2},
  }};
  return table;
}

int TrainingChoice(std::string_view answer) {
  return door::WholeNumber(door::LeadingNumber(answer));
}

void LiftSet() {
  const std::string blanks(77, ' ');
  for (int rep = 1; rep <= 10; ++rep) {
    Print("Come on, You can do it!!!", 6, 0, 1, 0, 17, 0, 0, 1, 0);
    Print(door::BlankLedNumber(rep), 6, 0, 0, 0, 18, 0, 0, 1, 0);
    door::Delay(1);
  }
  Print(blanks, 0, 0, 0, 0, 17, 0, 0, 1, 0);
  Print(blanks, 0, 0, 0, 0, 18, 0, 0, 1, 0);
  Print("Wow, what a set!!!", 6, 0, 1, 0, 17, 0, 0, 1, 0);
  door::Delay(2);
  Print(blanks, 0, 0, 0, 0, 17, 0, 0, 1, 0);
}

void WeightTraining(const PlayerRecord& record) {
  Menu();
  std::int16_t weight = record.weight;
  int choice = 0;
  do {
    Print("   ", 0, 0, 0, 0, 12, 31, 0, 0, 0);
    Print("Lift: ", 15, 0, 0, 0, 12, 25, 0, 0, 0);
    door::GetInput(3, 180);
    choice = TrainingChoice(door::state.input_text);
    Print(std::string(79, ' '), 0, 0, 0, 0, 19, 1, 0, 0, 0);
    if (choice >= 1 && choice <= 10) {
      const Exercise& exercise = ExerciseTable()[static_cast<std::size_t>(choice - 1)];
      Print(exercise.set_line, 6, 0, 0, 0, 19, 0, 0, 1, 0);
      LiftSet();
      weight = door::ClampI16(static_cast<long long>(weight) + exercise.gain);
      Print("Body Weight= ", 15, 0, 0, 0, 20, 25, 0, 0, 0);
      Print(door::BlankLedNumber(weight), 15, 0, 0, 0, 20, 38, 0, 0, 0);
    }
  } while (choice != kFinishedWorkout);

  // The caller was found or enrolled just before training; should the record be gone all the
  // same, the workout is kept as a record of its own at the end of the roster.
  if (!UpdatePlayer(door::state.user_name, [&](PlayerRecord& stored) { stored.weight = weight; })) {
    PlayerRecord copy = record;
    copy.weight = weight;
    EnrolPlayer(door::state.user_name, copy);
  }
}

}  // namespace game
