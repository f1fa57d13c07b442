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
  Print("Weight Training", {.foreground = 6, .row = 3, .line_end = true, .centre = true});
  Print("---------------", {.foreground = 6, .row = 4, .line_end = true, .centre = true});
  Print("<1> Squats           <5> Upright Rows        <9> Leg Extensions",
        {.foreground = 15, .row = 5, .line_end = true, .centre = true});
  Print("<2> Bench Press      <6> Curls               <10> Pulldowns    ",
        {.foreground = 15, .row = 6, .line_end = true, .centre = true});
  Print("<3> Press            <7> Leg Press                             ",
        {.foreground = 15, .row = 7, .line_end = true, .centre = true});
  Print("<4> Deadlift         <8> Hack Squats                           ",
        {.foreground = 15, .row = 8, .line_end = true, .centre = true});
  Print("                 <15> Finished the Workout                     ",
        {.foreground = 15, .row = 10, .line_end = true, .centre = true});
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
    Print("Come on, You can do it!!!", {.foreground = 6, .blink = true, .row = 17, .centre = true});
    Print(door::BlankLedNumber(rep), {.foreground = 6, .row = 18, .centre = true});
    door::Delay(1);
  }
  Print(blanks, {.row = 17, .centre = true});
  Print(blanks, {.row = 18, .centre = true});
  Print("Wow, what a set!!!", {.foreground = 6, .blink = true, .row = 17, .centre = true});
  door::Delay(2);
  Print(blanks, {.row = 17, .centre = true});
}

void WeightTraining(const PlayerRecord& record) {
  Menu();
  std::int16_t weight = record.weight;
  int choice = 0;
  do {
    Print("   ", {.row = 12, .column = 31});
    Print("Lift: ", {.foreground = 15, .row = 12, .column = 25});
    door::GetInput(3, 180);
    choice = TrainingChoice(door::state.input_text);
    Print(std::string(79, ' '), {.row = 19, .column = 1});
    if (choice >= 1 && choice <= 10) {
      const Exercise& exercise = ExerciseTable()[static_cast<std::size_t>(choice - 1)];
      Print(exercise.set_line, {.foreground = 6, .row = 19, .centre = true});
      LiftSet();
      weight = door::ClampI16(static_cast<long long>(weight) + exercise.gain);
      Print("Body Weight= ", {.foreground = 15, .row = 20, .column = 25});
      Print(door::BlankLedNumber(weight), {.foreground = 15, .row = 20, .column = 38});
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
