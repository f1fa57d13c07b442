// The player roster "Users.Dat" as another node or an old version may have left it: any
// length, any bytes. The input's first line is the caller's name, the rest the roster. Every
// record decodes and encodes back to its own bytes; the caller's record found by the lookup is
// the one a direct read gives; a won match adds its points to that record alone and leaves the
// roster's length as it was; an enrolment adds at most one record, and the call finds that
// record afterwards (a name longer than the field by its number).
#include <cstring>
#include <filesystem>
#include <string>

#include "door/vantry/kit.h"
#include "fuzz_support.h"
#include "game/brt1/roster.h"

namespace {

long long RosterLength() {
  std::error_code error;
  auto length = std::filesystem::file_size(std::string(game::kRosterFile), error);
  return error ? -1 : static_cast<long long>(length);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::FreshDoor();
  game::ForgetEnrolment();
  std::string_view input = fuzz::AsText(data, size);
  std::size_t end = std::min<std::size_t>(input.find('\n'), 40);
  const std::string name(input.substr(0, end));
  input.remove_prefix(std::min(input.size(), end + 1));
  fuzz::WriteScratchFile(game::kRosterFile, input);

  for (std::size_t at = 0; at + game::kRecordSize <= input.size(); at += game::kRecordSize) {
    game::RecordBytes bytes{};
    std::memcpy(bytes.data(), input.data() + at, game::kRecordSize);
    fuzz::Require(game::EncodeRecord(game::DecodeRecord(bytes)) == bytes,
                  "a record encodes back to its bytes");
  }

  fuzz::InScratchFolder here;
  try {
    std::optional<game::Roster::Found> found;
    {
      game::Roster roster;
      fuzz::Require(roster.Count() == static_cast<std::int32_t>(input.size() / game::kRecordSize),
                    "the count is the whole records");
      found = roster.Lookup(name);
      if (game::RosterKey(name).size() > game::kNameWidth) {
        fuzz::Require(!found, "a name longer than the field finds no record");
      }
      if (found) fuzz::Require(roster.Read(found->number) == found->record, "lookup = read");
    }
    const long long length = RosterLength();
    std::optional<std::int16_t> score = game::AddWinScore(name);
    fuzz::Require(score.has_value() == found.has_value(), "a win lands on the found record");
    fuzz::Require(RosterLength() == length, "a win does not change the roster's length");
    if (found) {
      fuzz::Require(*score == game::AddScore(found->record.score, game::kWinPoints),
                    "a win adds its points");
    }
    game::PlayerRecord fresh;
    const std::int32_t number = game::EnrolPlayer(name, fresh);
    if (found) fuzz::Require(number == found->number, "an enrolled caller keeps the record");
    std::optional<game::Roster::Found> again = game::FindPlayer(name);
    fuzz::Require(again && again->number == number, "the call finds the record it enrolled");
    fuzz::Require(RosterLength() <=
                      std::max<long long>(length, 0) + static_cast<long long>(game::kRecordSize),
                  "an enrolment adds one record at most");
  } catch (const door::RuntimeFault&) {
  }
  return 0;
}
