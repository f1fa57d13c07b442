// The league's runs over the folder "league/" (league_folder.h): joining, a member's export of
// its score packet and import of the hub's tables, the hub's import of the packets and its
// table for every member, and a new season. The roster is read by the caller and passed in;
// times are seconds since 1970. Every run holds the league's lock and writes one log line for
// every file it takes or refuses; a refused file never changes a table.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "league/league_folder.h"
#include "league/packet.h"

namespace league {

// What a run did, a line each, as logged.
struct RunReport {
  std::vector<std::string> lines;
  int refused = 0;
};

struct JoinOptions {
  std::string tag;
  bool hub = false;
  std::string inbound;
  std::string outbound;
  int drop_days = kDefaultDropDays;
  std::optional<Peer> hub_peer;  // a member's hub
};
// Makes the league file and the key pair; returns the board's key line. Refuses a folder that
// is in a league already.
std::string Join(const JoinOptions& options);

// The hub's members.
void AddMember(const Peer& member);
void RemoveMember(const std::string& tag);

// A board's score packet of its roster: every wrestler with a score above 0 whose name can
// stand in a packet, a name once (its best score), best first, at most kMaxPacketWrestlers and
// no more than fit in kMaxFileBytes.
ScorePacket PacketOf(const std::string& tag, std::uint64_t sequence, std::int64_t time,
                     const std::vector<Wrestler>& roster);

// A member: the packet to the hub, unless the roster is as last sent and that was under a day
// ago (`force`: sent anyway).
RunReport Export(const std::vector<Wrestler>& roster, std::int64_t now, bool force);
// The hub: its own packet refreshed from its roster, every packet of the inbound taken or
// refused, and the table, when it changed, made and sent to every member. A member: every
// table of the inbound taken or refused, the newest written as the league's list files.
RunReport Import(const std::vector<Wrestler>& roster, std::int64_t now);
// The hub: keeps the season's table and starts the next, sent to every member.
RunReport NewSeason(std::int64_t now);

// The table as last taken or made, when there is one: in this folder, or in the door's folder
// `game_folder` (the server's look at it).
std::optional<LeagueTable> CurrentTable();
std::optional<LeagueTable> TableIn(const std::filesystem::path& game_folder);

}  // namespace league
