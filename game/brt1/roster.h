// The player roster "Users.Dat": the game's only record of its wrestlers, a file of 66-byte
// player records without header, record n (from 1) at byte (n - 1) x 66. Records are appended,
// rewritten in place and never deleted.
//
// A caller's record is the first whose name, trailing blanks removed, equals the caller's name
// in upper case, trailing blanks removed. Leading blanks count. A name longer than the 25
// characters of the field never equals a stored name: its caller is enrolled afresh on every
// call (so he can never take the record of another caller who shares his first 25 characters),
// and the later lookups of that call reach the record the call wrote by its number.
//
// Several nodes may play at once over one roster, so every use of the file holds an exclusive
// lock on "Users.Dat" itself for its whole read-modify-write (the file is only changed in
// place, never replaced, so it can serve as its own lock). The lock is never held while the
// game waits for the caller: a Roster is opened, used and closed within one step of the flow.
// The lock belongs to the open file, so a second Roster opened while one is alive, even in
// the same process, waits for the first to close: never nest them.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace platform {
class FileLock;
}

namespace game {

inline constexpr std::string_view kRosterFile = "Users.Dat";
inline constexpr std::size_t kRecordSize = 66;
inline constexpr std::size_t kNameWidth = 25;  // the `name` field
// Record numbers are 32-bit: a roster of more records (141 GB) is refused as a whole.
inline constexpr std::int32_t kMaxRecords = INT32_MAX;
inline constexpr std::int16_t kStartWeight = 205;
inline constexpr std::int16_t kWinPoints = 500;

// A text field of fixed width: single CP437 bytes, blank-padded on the right.
template <std::size_t N>
struct FixedText {
  std::array<char, N> bytes;

  FixedText() { bytes.fill(' '); }
  explicit FixedText(std::string_view text) { Set(text); }
  // Cut at N characters, padded with blanks.
  void Set(std::string_view text) {
    bytes.fill(' ');
    for (std::size_t i = 0; i < N && i < text.size(); ++i) bytes[i] = text[i];
  }
  // All N characters, the padding included.
  std::string Text() const { return std::string(bytes.data(), N); }
  // Without the trailing blanks.
  std::string Trimmed() const {
    std::size_t end = N;
    while (end > 0 && bytes[end - 1] == ' ') --end;
    return std::string(bytes.data(), end);
  }
  bool operator==(const FixedText&) const = default;
};

struct PlayerRecord {
  FixedText<25> name;                  // offset 0: the caller's name in upper case
  FixedText<10> height;                // offset 25: as typed
  FixedText<2> age;                    // offset 35: as typed
  FixedText<25> nickname;              // offset 37: the ring name in upper case
  std::int16_t weight = kStartWeight;  // offset 62, low byte first
  std::int16_t score = 0;              // offset 64, low byte first
  bool operator==(const PlayerRecord&) const = default;
};

using RecordBytes = std::array<std::uint8_t, kRecordSize>;
RecordBytes EncodeRecord(const PlayerRecord& record);
PlayerRecord DecodeRecord(const RecordBytes& bytes);

// What a stored name is compared with: `user_name` in upper case, trailing blanks removed. A key
// longer than the field matches no record.
std::string RosterKey(std::string_view user_name);
// `name` and `nickname` in upper case, as every write of a record stores them.
void UpperCaseNames(PlayerRecord& record);
// `score` + `points`, held at 32767 so that the field never turns negative.
std::int16_t AddScore(std::int16_t score, int points);

// The roster opened (created empty when missing) and locked for as long as the object lives.
// File errors are thrown as the kit's RuntimeFault.
class Roster {
 public:
  explicit Roster(std::string path = std::string(kRosterFile));
  ~Roster();
  Roster(const Roster&) = delete;
  Roster& operator=(const Roster&) = delete;

  // Number of whole records (the file length / 66). Throws RuntimeFault 63 ("Bad record
  // number", the detail naming the file) for a roster of more than kMaxRecords.
  std::int32_t Count();
  // The caller's record number (1-based) and the record, or nothing when no record matches.
  struct Found {
    std::int32_t number;
    PlayerRecord record;
  };
  std::optional<Found> Lookup(std::string_view user_name);
  PlayerRecord Read(std::int32_t number);
  // Rewrites record `number` (1 to Count()) in place.
  void Write(std::int32_t number, const PlayerRecord& record);
  // Writes the record as number Count() + 1 and returns that number.
  std::int32_t Append(const PlayerRecord& record);

 private:
  std::string path_;
  std::unique_ptr<platform::FileLock> lock_;
  std::FILE* file_ = nullptr;
};

// One locked use of the roster each: open, do, close.
//
// The caller is found by the lookup rule, or, for a name longer than the field, by the record
// this call enrolled for him (see EnrolPlayer): records never move, so its number stays good
// while other nodes append, and it counts only while the record is still the wrestler this call
// wrote there (a sysop may have deleted him or started a new season meanwhile).

// The caller's record, looked up afresh.
std::optional<Roster::Found> FindPlayer(std::string_view user_name);
// Enrols a new wrestler for `user_name`: appends `record` (its name set from `user_name`, name
// and nickname in upper case) and returns its number. When the caller has a record already
// (another node enrolled him meanwhile), that record is kept and its number returned instead,
// so that one caller never gets two records in one call. For a name longer than the field the
// number is remembered as this call's own record.
std::int32_t EnrolPlayer(std::string_view user_name, PlayerRecord record);
// Forgets the record a call enrolled for a long name: called as each call starts, so that such a
// caller is enrolled afresh on every call.
void ForgetEnrolment();
// Looks the caller up, applies `change` to the record as read, puts name and nickname in upper
// case and writes it back in its place. Returns the record as written, or nothing (and writes
// nothing) when the caller has no record.
std::optional<PlayerRecord> UpdatePlayer(std::string_view user_name,
                                         const std::function<void(PlayerRecord&)>& change);
// The roster update of a won match: the score + 500, held at 32767. Returns the new score.
std::optional<std::int16_t> AddWinScore(std::string_view user_name);

}  // namespace game
