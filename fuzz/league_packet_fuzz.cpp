// A league file as the hub and the members read what arrives in their inbound: the input is
// read both as a score packet and as a league table. Whatever reads must be the one encoding of
// what was read (written back, it gives the same bytes the signature covers), with every name
// within its bounds and free of control bytes; and a signature check of any input must only
// ever answer.
#include <string>

#include "fuzz_support.h"
#include "league/packet.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view file = fuzz::AsText(data, size);
  auto parts = league::SplitSigned(file);
  const std::string_view body = std::holds_alternative<league::SignedParts>(parts)
                                    ? std::get<league::SignedParts>(parts).body
                                    : std::string_view();
  auto names_sound = [](const league::Wrestler& wrestler) {
    return league::NameFault(wrestler.name, false).empty() &&
           league::NameFault(wrestler.nickname, true).empty() && wrestler.score > 0 &&
           wrestler.score <= league::kMaxScore;
  };
  auto scores = league::DecodeScores(file);
  if (const auto* packet = std::get_if<league::ScorePacket>(&scores)) {
    fuzz::Require(league::EncodeScores(*packet) == body, "a packet that reads has one encoding");
    fuzz::Require(league::IsTag(packet->board), "a packet's board is a tag");
    for (const league::Wrestler& wrestler : packet->wrestlers) {
      fuzz::Require(names_sound(wrestler), "a packet's names and scores are in bounds");
    }
  }
  auto table = league::DecodeTable(file);
  if (const auto* read = std::get_if<league::LeagueTable>(&table)) {
    fuzz::Require(league::EncodeTable(*read) == body, "a table that reads has one encoding");
    fuzz::Require(read->wrestlers.size() <= league::kTablePlaces, "a table's places are bounded");
    for (const league::Wrestler& wrestler : read->wrestlers) {
      fuzz::Require(names_sound(wrestler) && league::IsTag(wrestler.board),
                    "a table's names and scores are in bounds");
    }
  }
  static const league::PublicKey key = league::NewKeyPair().public_key;
  fuzz::Require(!league::SignedBy(file, key) || std::holds_alternative<league::SignedParts>(parts),
                "only a file with a signature line is signed");
  return 0;
}
