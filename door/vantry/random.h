// RandomPick, the game's one source of chance: the opponent draw, each hold's outcome and
// reversal move, the caller's comic strengths and the cheer and jeer lines.
//
// Every pick first reseeds the generator from the time of day: the seconds since midnight, at
// the timer tick's resolution, set the upper half of the 64-bit state while the lower half
// carries over from the previous draw. The draw then steps the lower half on by an odd constant
// and passes the whole state through a 64-bit mixer, so picks made many times inside one tick
// still differ and stay uniform (the lower half runs through all 2^32 values before it
// repeats), and picks in different ticks start from different states.
#pragma once

#include <cstdint>
#include <functional>

namespace door {

// 1 to n, each equally likely: the integer part of u x n, plus 1, for one uniform u in [0, 1).
// n below 1 gives 1.
int RandomPick(int n);

// The uniform draw behind RandomPick, without the integer step: reseeds as above and returns
// u in [0, 1) with 53 random bits.
double RandomUniform();

// For tests that need a given sequence of outcomes: while a source is installed, RandomPick
// takes its u from the source instead of the generator (values outside [0, 1) are held inside).
// An empty function puts the generator back.
void SetRandomSource(std::function<double()> source);

// Sets the carried-over lower half of the state, so that a test starts from a known state.
void SeedRandom(std::uint32_t lower_half);

}  // namespace door
