// The order of one call of the game: start the kit, greet the caller, find or enrol the
// wrestler, keep anyone under 250 lbs out of the ring until trained, play one match against a
// drawn opponent, offer the top-ten list and end the call.
#pragma once

namespace game {

inline constexpr int kRingWeight = 250;

// The whole call; ends through EndCall and never returns.
void Brt1Main();

}  // namespace game
