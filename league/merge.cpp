// The newest-packet rule, the drop-out and the ranking of the league table.
#include "league/merge.h"

#include <algorithm>
#include <unordered_map>

namespace league {

// Decides which packets count and merges them into one ranked list. RanksAbove both orders the
// final places and serves as the heap's comparison, which keeps the worst place at the front,
// where Add can replace it.
Offered Offer(const HeldBoard* held, std::uint64_t sequence) {
  if (held == nullptr || sequence > held->sequence) return Offered::kTaken;
  return sequence == held->sequence ? Offered::kReplay : Offered::kOlder;
}

bool Counts(std::int64_t received, std::int64_t now, int drop_days) {
  // At the default 30 days the limit is 2592000 seconds, and a board of exactly that age still
  // counts.
  return now - received <= static_cast<std::int64_t>(drop_days) * 86400;
}

bool RanksAbove(const Wrestler& a, const Wrestler& b) {
  if (a.score != b.score) return a.score > b.score;
  if (a.name != b.name) return a.name < b.name;
  return a.board < b.board;
}

void TableBuilder::Add(const ScorePacket& packet, const ScorePacket* start) {
  std::unordered_map<std::string_view, int> at_start;
  if (start != nullptr) {
    for (const Wrestler& wrestler : start->wrestlers) at_start[wrestler.name] = wrestler.score;
  }
  for (const Wrestler& wrestler : packet.wrestlers) {
    int score = wrestler.score;
    auto found = at_start.find(wrestler.name);
    // With 30 at the start, a score of 50 enters as 20, 30 becomes 0 and is left out, and 20
    // enters whole.
    if (found != at_start.end() && score >= found->second) score -= found->second;
    if (score <= 0) continue;
    Wrestler place{wrestler.name, wrestler.nickname, score, packet.board};
    if (heap_.size() == kTablePlaces) {
      if (!RanksAbove(place, heap_.front())) continue;
      // Moves the worst place to the back to be overwritten; push_heap below restores the heap.
      std::pop_heap(heap_.begin(), heap_.end(), RanksAbove);
      heap_.back() = std::move(place);
    } else {
      heap_.push_back(std::move(place));
    }
    std::push_heap(heap_.begin(), heap_.end(), RanksAbove);
  }
}

std::vector<Wrestler> TableBuilder::Places() {
  std::vector<Wrestler> places = std::move(heap_);
  heap_.clear();
  std::sort(places.begin(), places.end(), RanksAbove);
  return places;
}

}  // namespace league
