// The order of one call of the game: start the kit, greet the caller, find or enrol the
// wrestler, keep anyone under 250 lbs out of the ring until trained, play one match against a
// drawn opponent, offer the top-ten list and end the call.
#pragma once

#include <string_view>

namespace game {

inline constexpr int kRingWeight = 250;
// The game's title and short identifier in the kit (the top-ten files are named after it).
inline constexpr std::string_view kProgramTitle = "Brawlton";
inline constexpr std::string_view kDoorId = "BRT1";
// The instructions, paged to a caller who asks for them.
inline constexpr std::string_view kHelpFile = "PLAYER.HLP";

// The whole call; ends through EndCall and never returns.
void Brt1Main();

}  // namespace game
