// Weight training: the exercise menu a wrestler under 250 lbs works through, one counted set
// of ten repetitions per exercise, and the new body weight written into the roster at the end.
#pragma once

#include <array>
#include <string_view>

#include "game/brt1/roster.h"

namespace game {

struct Exercise {
  std::string_view menu_name;
  std::string_view set_line;  // shown on row 19 while the set runs
  int gain;                   // pounds added after the set
};
// Exercises 1-10 at index 0-9.
const std::array<Exercise, 10>& ExerciseTable();
inline constexpr int kFinishedWorkout = 15;

// The exercise number an answer chooses: its leading number rounded to the nearest whole
// number, halves to even ("1.5" -> 2, "2.5" -> 2, "3x" -> 3); 0 when it does not begin with a
// number.
int TrainingChoice(std::string_view answer);

// The workout, starting from `record`'s weight; ends on choice 15 by rewriting the caller's
// roster record with the new weight. Hands nothing back: the caller reads the roster again.
void WeightTraining(const PlayerRecord& record);
// The animation of one set, about 12 seconds on rows 17 and 18.
void LiftSet();

}  // namespace game
