// The player roster's record layout, its lookup rule, and the locked file access. A lookup
// streams the file in blocks of many records and stops at the first match, so that a large
// roster costs a few block reads rather than one read per record.
#include "game/brt1/roster.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <utility>
#include <vector>

#include "door/vantry/error_numbers.h"
#include "door/vantry/files.h"
#include "door/vantry/kit.h"
#include "door/vantry/numbers.h"
#include "platform/file_lock.h"
#include "platform/plain_file.h"
#include "text/ascii.h"

namespace game {
namespace {

constexpr std::size_t kNameOffset = 0;
constexpr std::size_t kHeightOffset = 25;
constexpr std::size_t kAgeOffset = 35;
constexpr std::size_t kNicknameOffset = 37;
constexpr std::size_t kWeightOffset = 62;
constexpr std::size_t kScoreOffset = 64;
constexpr std::size_t kBlockRecords = 1024;  // 66 KiB a read

[[noreturn]] void FailFromErrno() {
  throw door::RuntimeFault{door::ErrorNumberFromErrno(errno), 0};
}

template <std::size_t N>
void PutText(RecordBytes& bytes, std::size_t offset, const FixedText<N>& text) {
  std::memcpy(bytes.data() + offset, text.bytes.data(), N);
}

template <std::size_t N>
void GetText(const RecordBytes& bytes, std::size_t offset, FixedText<N>& text) {
  std::memcpy(text.bytes.data(), bytes.data() + offset, N);
}

void PutI16(RecordBytes& bytes, std::size_t offset, std::int16_t value) {
  auto bits = static_cast<std::uint16_t>(value);
  bytes[offset] = static_cast<std::uint8_t>(bits & 0xFF);
  bytes[offset + 1] = static_cast<std::uint8_t>(bits >> 8);
}

std::int16_t GetI16(const RecordBytes& bytes, std::size_t offset) {
  auto bits = static_cast<std::uint16_t>(bytes[offset] | (bytes[offset + 1] << 8));
  return static_cast<std::int16_t>(bits);
}

// The stored name with trailing blanks removed equals `key`.
bool NameMatches(const std::uint8_t* record, std::string_view key) {
  if (key.size() > kNameWidth) return false;
  if (std::memcmp(record + kNameOffset, key.data(), key.size()) != 0) return false;
  for (std::size_t i = key.size(); i < kNameWidth; ++i) {
    if (record[kNameOffset + i] != ' ') return false;
  }
  return true;
}

std::unique_ptr<platform::FileLock> LockRoster(const std::string& path) {
  try {
    return std::make_unique<platform::FileLock>(path);
  } catch (const std::system_error& error) {
    throw door::RuntimeFault{door::ErrorNumberFromErrno(error.code().value()), 0};
  }
}

}  // namespace

RecordBytes EncodeRecord(const PlayerRecord& record) {
  RecordBytes bytes{};
  PutText(bytes, kNameOffset, record.name);
  PutText(bytes, kHeightOffset, record.height);
  PutText(bytes, kAgeOffset, record.age);
  PutText(bytes, kNicknameOffset, record.nickname);
  PutI16(bytes, kWeightOffset, record.weight);
  PutI16(bytes, kScoreOffset, record.score);
  return bytes;
}

PlayerRecord DecodeRecord(const RecordBytes& bytes) {
  PlayerRecord record;
  GetText(bytes, kNameOffset, record.name);
  GetText(bytes, kHeightOffset, record.height);
  GetText(bytes, kAgeOffset, record.age);
  GetText(bytes, kNicknameOffset, record.nickname);
  record.weight = GetI16(bytes, kWeightOffset);
  record.score = GetI16(bytes, kScoreOffset);
  return record;
}

std::string RosterKey(std::string_view user_name) {
  return text::TrimRight(text::UpperCase(user_name));
}

void UpperCaseNames(PlayerRecord& record) {
  record.name.Set(text::UpperCase(record.name.Text()));
  record.nickname.Set(text::UpperCase(record.nickname.Text()));
}

std::int16_t AddScore(std::int16_t score, int points) {
  return door::ClampI16(static_cast<long long>(score) + points);
}

Roster::Roster(std::string path) : path_(std::move(path)), lock_(LockRoster(path_)) {
  // The lock has created the file when it was missing.
  file_ = platform::OpenPlainFile(path_, "r+b");
  if (file_ == nullptr) FailFromErrno();
}

Roster::~Roster() {
  if (file_ != nullptr) std::fclose(file_);
}

std::int32_t Roster::Count() {
  if (std::fseek(file_, 0, SEEK_END) != 0) FailFromErrno();
  long length = std::ftell(file_);
  if (length < 0) FailFromErrno();
  const long long records = static_cast<long long>(length) / static_cast<long long>(kRecordSize);
  // Record numbers are 32-bit: a roster past them is refused whole, never read as a shorter
  // one whose records the next enrolment would overwrite.
  if (records > kMaxRecords) {
    throw door::RuntimeFault{door::kBadRecordNumber, 0, path_ + " holds too many records"};
  }
  return static_cast<std::int32_t>(records);
}

std::optional<Roster::Found> Roster::Lookup(std::string_view user_name) {
  std::string key = RosterKey(user_name);
  std::int32_t count = Count();
  if (std::fseek(file_, 0, SEEK_SET) != 0) FailFromErrno();
  std::vector<std::uint8_t> block(kBlockRecords * kRecordSize);
  for (std::int32_t first = 1; first <= count;) {
    std::size_t wanted =
        std::min<std::size_t>(kBlockRecords, static_cast<std::size_t>(count - first + 1));
    std::size_t got = std::fread(block.data(), kRecordSize, wanted, file_);
    if (got < wanted && std::ferror(file_)) FailFromErrno();
    for (std::size_t i = 0; i < got; ++i) {
      const std::uint8_t* bytes = block.data() + i * kRecordSize;
      if (!NameMatches(bytes, key)) continue;
      RecordBytes record{};
      std::memcpy(record.data(), bytes, kRecordSize);
      return Found{first + static_cast<std::int32_t>(i), DecodeRecord(record)};
    }
    if (got < wanted) break;  // the file shrank under us: nothing more to read
    first += static_cast<std::int32_t>(got);
  }
  return std::nullopt;
}

PlayerRecord Roster::Read(std::int32_t number) {
  if (number < 1 || number > Count()) throw door::RuntimeFault{door::kBadRecordNumber, 0};
  if (std::fseek(file_, static_cast<long>(number - 1) * static_cast<long>(kRecordSize), SEEK_SET) !=
      0) {
    FailFromErrno();
  }
  RecordBytes bytes{};
  if (std::fread(bytes.data(), kRecordSize, 1, file_) != 1) {
    if (std::ferror(file_)) FailFromErrno();
    throw door::RuntimeFault{62, 0};  // "Input Past End"
  }
  return DecodeRecord(bytes);
}

void Roster::Write(std::int32_t number, const PlayerRecord& record) {
  // Never past the end: a record is rewritten in place or appended, nothing else.
  if (number < 1 || number > static_cast<long long>(Count()) + 1) {
    throw door::RuntimeFault{door::kBadRecordNumber, 0};
  }
  const long length = std::ftell(file_);  // Count() left the position at the end
  if (length < 0) FailFromErrno();
  if (std::fseek(file_, static_cast<long>(number - 1) * static_cast<long>(kRecordSize), SEEK_SET) !=
      0) {
    FailFromErrno();
  }
  RecordBytes bytes = EncodeRecord(record);
  // Out to the file before the lock goes, so the next node reads it.
  if (std::fwrite(bytes.data(), kRecordSize, 1, file_) == 1 && std::fflush(file_) == 0) return;
  // A record that did not fit (a full disk) is taken back: the roster stays whole records.
  // The stream is dropped first, so that nothing it still holds reaches the file later; the
  // lock stays until the Roster goes.
  const int error = errno;
  std::fclose(file_);
  file_ = nullptr;
  std::error_code ignored;
  std::filesystem::resize_file(path_, static_cast<std::uintmax_t>(length), ignored);
  throw door::RuntimeFault{door::ErrorNumberFromErrno(error), 0};
}

std::int32_t Roster::Append(const PlayerRecord& record) {
  const std::int32_t count = Count();
  if (count == kMaxRecords) {
    throw door::RuntimeFault{door::kBadRecordNumber, 0, path_ + " holds too many records"};
  }
  std::int32_t number = count + 1;
  Write(number, record);
  return number;
}

namespace {

// The record this call enrolled for a caller whose name does not fit the field: his key (the
// whole name), the record number (0 when there is none) and the record as appended.
struct Enrolment {
  std::string key;
  std::int32_t number = 0;
  PlayerRecord written;
};
Enrolment enrolment;

// Whether `stored` is still the record `written` (only weight and score change in a call or by
// the sysop): not a record cleared meanwhile, nor a new season's record under the same number.
bool SameWrestler(const PlayerRecord& stored, const PlayerRecord& written) {
  return stored.name == written.name && stored.height == written.height &&
         stored.age == written.age && stored.nickname == written.nickname;
}

// The caller's record under the roster's lock: by the lookup rule, or this call's enrolment for
// a long name while that record is still the one written there.
std::optional<Roster::Found> FindCaller(Roster& roster, std::string_view user_name) {
  const std::string key = RosterKey(user_name);
  if (key.size() <= kNameWidth) return roster.Lookup(user_name);
  if (enrolment.number == 0 || enrolment.key != key || enrolment.number > roster.Count()) {
    return std::nullopt;
  }
  PlayerRecord record = roster.Read(enrolment.number);
  if (!SameWrestler(record, enrolment.written)) return std::nullopt;
  return Roster::Found{enrolment.number, record};
}

}  // namespace

std::optional<Roster::Found> FindPlayer(std::string_view user_name) {
  Roster roster;
  return FindCaller(roster, user_name);
}

std::int32_t EnrolPlayer(std::string_view user_name, PlayerRecord record) {
  record.name.Set(user_name);
  UpperCaseNames(record);
  Roster roster;
  if (auto found = FindCaller(roster, user_name)) return found->number;
  const std::int32_t number = roster.Append(record);
  const std::string key = RosterKey(user_name);
  if (key.size() > kNameWidth) enrolment = {key, number, record};
  return number;
}

void ForgetEnrolment() { enrolment = {}; }

std::optional<PlayerRecord> UpdatePlayer(std::string_view user_name,
                                         const std::function<void(PlayerRecord&)>& change) {
  Roster roster;
  std::optional<Roster::Found> found = FindCaller(roster, user_name);
  if (!found) return std::nullopt;
  change(found->record);
  UpperCaseNames(found->record);
  roster.Write(found->number, found->record);
  return found->record;
}

std::optional<std::int16_t> AddWinScore(std::string_view user_name) {
  std::optional<PlayerRecord> written = UpdatePlayer(
      user_name, [](PlayerRecord& record) { record.score = AddScore(record.score, kWinPoints); });
  if (!written) return std::nullopt;
  return written->score;
}

}  // namespace game
