// The roster operations of the sysop's tool, over the game's own record layout and lock.
#include "sysop/players.h"

#include "door/vantry/files.h"

namespace sysop {
namespace {

std::vector<Wrestler> ReadAll(game::Roster& roster) {
  std::vector<Wrestler> players;
  const std::int32_t count = roster.Count();
  for (std::int32_t number = 1; number <= count; ++number) {
    game::PlayerRecord record = roster.Read(number);
    if (!IsCleared(record)) players.push_back({number, record});
  }
  return players;
}

std::string Listed(const std::vector<Wrestler>& players) {
  std::string numbers;
  for (const Wrestler& player : players) {
    numbers += (numbers.empty() ? "" : ", ") + std::to_string(player.number);
  }
  return numbers;
}

}  // namespace

game::PlayerRecord ClearedRecord() {
  game::PlayerRecord record;
  record.name.Set(kClearedName);
  record.weight = 0;
  record.score = 0;
  return record;
}

bool IsCleared(const game::PlayerRecord& record) { return record == ClearedRecord(); }

std::vector<Wrestler> ReadPlayers() {
  // Reading creates nothing: a folder without a roster has no wrestlers.
  if (door::FileSize(std::string(game::kRosterFile)) < 0) return {};
  game::Roster roster;
  return ReadAll(roster);
}

bool NameIs(const game::PlayerRecord& record, std::string_view name) {
  return record.name == game::FixedText<game::kNameWidth>(game::RosterKey(name));
}

Wrestler PickOne(const std::vector<Wrestler>& players, const Pick& pick) {
  std::vector<Wrestler> named;
  for (const Wrestler& player : players) {
    if (NameIs(player.record, pick.name)) named.push_back(player);
  }
  if (named.empty()) throw PickError{"no wrestler is named \"" + pick.name + "\""};
  if (pick.number) {
    for (const Wrestler& player : named) {
      if (player.number == *pick.number) return player;
    }
    throw PickError{"record " + std::to_string(*pick.number) + " does not hold \"" + pick.name +
                    "\" (records " + Listed(named) + " do)"};
  }
  if (named.size() > 1) {
    throw PickError{std::to_string(named.size()) + " records hold \"" + pick.name + "\" (" +
                    Listed(named) + "): choose one with --record N"};
  }
  return named.front();
}

Wrestler SetPlayer(const Pick& pick, const Correction& correction) {
  game::Roster roster;
  Wrestler player = PickOne(ReadAll(roster), pick);
  if (correction.weight) player.record.weight = *correction.weight;
  if (correction.score) player.record.score = *correction.score;
  roster.Write(player.number, player.record);
  return player;
}

Wrestler DeletePlayer(const Pick& pick) {
  game::Roster roster;
  Wrestler player = PickOne(ReadAll(roster), pick);
  roster.Write(player.number, ClearedRecord());
  return player;
}

}  // namespace sysop
