// What a board keeps of its league in the folder "league/" of the door's folder:
//   league.cfg   the league file: the board's role and tag, its public key, its inbound and
//                outbound folders, and the other side's keys and routes (a member: the hub;
//                the hub: its members); the sysop may read and edit it
//   secret.key   the board's secret key, readable by its owner only
//   state        what the runs remember: sequences sent and taken, the season, the boards held
//   table.ltb    the league table as last taken (a member) or made (the hub)
//   boards/      (hub) the newest packet taken from every board, TAG.LSP
//   start/       (hub) the packets held when the season began, TAG.LSP
//   seasons/     the tables of the seasons before, SEASON-N.LTB
//   out/         files waiting for the mailer to carry them (binkd routes)
//   quarantine/  every file refused, as it came, and LEAGUE.LOG the line saying why
// Every command that changes them holds the lock "league/LEAGUE.LCK".
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "league/keys.h"
#include "league/merge.h"

namespace league {

// A fault of the league's set-up or of a command, for the sysop: one line.
struct LeagueError {
  std::string message;
};

inline constexpr char kFolder[] = "league";
std::string LeaguePath(const std::string& name);  // "league/<name>"

// Another board: its tag, its public key and where files for it go: an FTN address
// ("99:1/2", "99:1/2.5") for binkd, or the absolute path of a folder.
struct Peer {
  std::string tag;
  PublicKey key{};
  std::string route;
};
// "TAG:<64 hex digits>", the line a sysop sends to the other side, and back.
std::string KeyLine(const std::string& tag, const PublicKey& key);
std::optional<std::pair<std::string, PublicKey>> ParseKeyLine(std::string_view line);
// Why `route` is no FTN address and no absolute folder ("" when it is one).
std::string RouteFault(std::string_view route);

inline constexpr int kDefaultDropDays = 30;

struct LeagueFile {
  bool hub = false;
  std::string tag;
  PublicKey key{};
  std::string inbound;   // where files for this board arrive
  std::string outbound;  // binkd's outbound folder of the league's zone ("" without binkd)
  int drop_days = kDefaultDropDays;
  std::optional<Peer> hub_peer;  // a member's hub
  std::vector<Peer> members;     // the hub's members
};

bool LeagueExists();
LeagueFile ReadLeagueFile();
void WriteLeagueFile(const LeagueFile& file);

// Creates the folder and the secret key file (which must not exist yet).
void CreateSecretKey(const SecretKey& key);
SecretKey ReadSecretKey();

struct LeagueState {
  std::uint64_t sent_sequence = 0;  // the last packet (a member) or own packet (the hub) made
  std::int64_t sent_time = 0;
  std::uint64_t table_sequence = 0;  // the last table taken (a member) or made (the hub)
  std::int64_t table_time = 0;
  std::uint64_t season = 1;
  std::int64_t season_began = 0;
  std::map<std::string, HeldBoard> boards;  // the hub: the newest packet taken per board
};
LeagueState ReadState();
void WriteState(const LeagueState& state);

// One line of the league's log, "YYYY-MM-DD HH:MM:SS text"; also returned for the terminal.
std::string Log(std::int64_t now, const std::string& text);

}  // namespace league
