// The two files a league moves between boards, in their text form (version 1, described for
// sysops in docs/league.md): a board's score packet, which it sends to the hub, and the hub's
// league table, which it sends to every member. Both are lines ended by LF alone, fields
// divided by one TAB, numbers in decimal without leading zeros, and a last line
// "signature <128 hex digits>" holding the Ed25519 signature of every byte before it.
//
// Every file comes from another machine, so the readers take nothing on trust: a file over
// kMaxFileBytes, a line out of order, a number out of range or not written canonically, a name
// that is empty, too long, padded with blanks or holds a control byte, a wrestler named twice,
// too many wrestlers or boards: each makes the whole file a fault, with a reason, and nothing
// of it is used. A file that reads has one encoding only (encoding what was read gives the
// same bytes), so a signature speaks for exactly what is used.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "league/keys.h"

namespace league {

inline constexpr int kFormatVersion = 1;
inline constexpr std::size_t kMaxFileBytes = std::size_t{1} << 20;
inline constexpr std::size_t kMaxTagLength = 8;
// As the roster holds them.
inline constexpr std::size_t kMaxNameBytes = 25;
inline constexpr int kMaxScore = 32767;
// A score packet's wrestlers, best first, when a board has more with a score above 0.
inline constexpr std::size_t kMaxPacketWrestlers = 20000;
// The places of the league table that the hub signs and sends.
inline constexpr std::size_t kTablePlaces = 1000;
inline constexpr std::size_t kMaxTableBoards = 10000;
// Sequence numbers and times (seconds since 1970) stay below this.
inline constexpr std::uint64_t kMaxNumber = 999'999'999'999'999'999;

// A board's tag: 1 to 8 upper-case letters and digits.
bool IsTag(std::string_view text);
// Whether `name` can stand in a league file (`may_be_empty` for a nickname), and why not ("" when
// it can).
bool NameSound(std::string_view name, bool may_be_empty);
std::string NameFault(std::string_view name, bool may_be_empty);

struct Wrestler {
  std::string name;      // CP437, as the roster holds it, without its blanks
  std::string nickname;  // may be empty
  int score = 0;         // 1 to kMaxScore
  std::string board;     // the board's tag (the table's wrestlers; empty in a score packet)
  bool operator==(const Wrestler&) const = default;
};

struct ScorePacket {
  std::string board;
  std::uint64_t sequence = 0;  // grows with every packet the board sends
  std::int64_t time = 0;       // when the board made it
  std::vector<Wrestler> wrestlers;
  bool operator==(const ScorePacket&) const = default;
};

// A board whose scores the table counts: its newest packet's sequence and when the hub took it.
struct TableBoard {
  std::string tag;
  std::uint64_t sequence = 0;
  std::int64_t received = 0;
  bool operator==(const TableBoard&) const = default;
};

struct LeagueTable {
  std::string league;  // the hub's tag
  std::uint64_t season = 1;
  std::int64_t season_began = 0;
  std::uint64_t sequence = 0;  // grows with every table the hub sends
  std::int64_t time = 0;       // when the hub made it
  std::vector<TableBoard> boards;
  std::vector<Wrestler> wrestlers;  // best first
  bool operator==(const LeagueTable&) const = default;
};

// The unsigned text of a packet or table (everything the signature line signs).
std::string EncodeScores(const ScorePacket& packet);
std::string EncodeTable(const LeagueTable& table);
// The signature line's length, and `body` followed by its signature line.
inline constexpr std::size_t kSignatureLineBytes = 10 + 2 * sizeof(Signature) + 1;
std::string SignedFile(std::string body, const SecretKey& key);

// A file split into the signed text and its signature; the fault when it has no valid last line.
struct SignedParts {
  std::string_view body;
  Signature signature{};
};
struct Fault {
  std::string reason;
};
std::variant<SignedParts, Fault> SplitSigned(std::string_view file);

// The readers: the file's contents, or why none of it can be used. The signature line is
// checked for its form only; whose key made it is the caller's question (SignedBy).
std::variant<ScorePacket, Fault> DecodeScores(std::string_view file);
std::variant<LeagueTable, Fault> DecodeTable(std::string_view file);
bool SignedBy(std::string_view file, const PublicKey& key);
// The sequence a packet or table says it has on its "sequence" line among its first lines,
// nothing else checked (0 when there is none): the order in which a run takes its files.
std::uint64_t SaidSequence(std::string_view file);

}  // namespace league
