// The hub's rules, free of files: which score packet of a board counts, and the league table
// made from the packets that count.
//
// Per board only the newest packet counts: a packet is taken only when its sequence is above
// the one held, so a replayed, older or duplicated packet changes nothing, in whatever order
// the files arrive. A board that has sent nothing for `drop_days` days (by the hub's clock,
// when it took the board's newest packet) is left out of the table until it sends again; its
// packet stays held.
//
// A season counts from its start: each wrestler's table score is his packet's score less his
// score at the season's start (the packets the hub held when the season began), or the whole
// score when it has fallen below that (his board started a season of its own). Only scores
// above 0 enter. The table is the first kTablePlaces wrestlers, ranked by score, higher first;
// on equal scores by name, then by board tag (byte order), so that the same packets always make
// the same table whatever the order they came in.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "league/packet.h"

namespace league {

struct HeldBoard {
  std::uint64_t sequence = 0;
  std::int64_t received = 0;  // when the hub took the packet, by its clock
};

enum class Offered { kTaken, kReplay, kOlder };
// Whether a packet of `sequence` for a board holding `held` (none: nullptr) is taken.
Offered Offer(const HeldBoard* held, std::uint64_t sequence);

// Whether a board that sent its newest packet at `received` is in the table at `now`.
bool Counts(std::int64_t received, std::int64_t now, int drop_days);

// Builds the table's places from one board's packet after another, keeping only the best
// kTablePlaces (memory stays small however many boards and wrestlers there are).
class TableBuilder {
 public:
  // `start`: the board's packet at the season's start, or nullptr.
  void Add(const ScorePacket& packet, const ScorePacket* start);
  // The places, best first.
  std::vector<Wrestler> Places();

 private:
  std::vector<Wrestler> heap_;  // the best so far, the worst of them on top
};

// Whether `a` ranks above `b`.
bool RanksAbove(const Wrestler& a, const Wrestler& b);

}  // namespace league
