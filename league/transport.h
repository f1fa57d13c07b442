// Moving league files without moving a byte over a network: into a peer's folder, or into
// binkd's outbound (the file kept in "league/out/" and attached to the peer's flow file, which
// the mailer sends and then deletes it), and out of the board's inbound, where the mailer or
// another board's sysop put them. File names are 8.3: eight hex digits of the file's hash and
// ".LSP" (a score packet) or ".LTB" (a table).
//
// The inbound is another machine's ground: only names of that form are taken (any other file,
// the mailer's mail among them, is left alone), only plain files (a symbolic link is refused,
// never followed), and only up to kMaxFileBytes, checked before a byte is read. A refused file
// is moved, as it came, into "league/quarantine/" under a name of its own there.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "league/league_folder.h"

namespace league {

inline constexpr std::string_view kPacketExtension = ".LSP";
inline constexpr std::string_view kTableExtension = ".LTB";

// "1A2B3C4D.LSP": the name a file of these bytes travels under.
std::string TravelName(std::string_view bytes, std::string_view extension);

// binkd's flow file for an FTN address, within the outbound: "00010002.flo" for 99:1/2,
// "00010002.pnt/00000005.flo" for the point 99:1/2.5.
std::string FlowFileName(std::string_view address);

// Puts the file where `peer.route` says: the folder, or the outbound of `file` (which must be
// set for an FTN route). Returns where it went, for the sysop. Unless `flush`, the file is not
// flushed to the disk (a copy of a table, which the next table replaces: a crash that loses
// it costs the member one table, and a damaged copy is refused there).
std::string Send(const LeagueFile& file, const Peer& peer, std::string_view bytes,
                 std::string_view extension, bool flush = true);

// The names in the inbound with the extension (either case), in the order of the sequences the
// files say they have (then by name), so that a board's packets, or the hub's tables, that
// came together are taken oldest first.
std::vector<std::string> InboundNames(const std::string& inbound, std::string_view extension);

// An inbound file's bytes, or why it is refused unread.
struct Arrival {
  std::string bytes;
  std::string refusal;
};
Arrival ReadArrival(const std::string& path);

// Moves a refused file into the quarantine; returns its name there.
std::string Quarantine(const std::string& path);

}  // namespace league
