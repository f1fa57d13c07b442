// The PCBoard readers: the 128-byte PCBOARD.SYS record, the BBS's PCBOARD.DAT for the user
// file's path and the network flag, the caller's 400-byte record of that user file, and for
// the USERS.SYS format the 258-byte USERS.SYS record beside them. The records are kept whole
// for the write-back; their numbers are little-endian and decoded byte by byte.
#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <system_error>
#include <vector>

#include "door/getsys/fields.h"
#include "door/getsys/readers.h"
#include "door/vantry/error_numbers.h"
#include "door/vantry/files.h"
#include "door/vantry/kit.h"
#include "door/vantry/numbers.h"
#include "door/vantry/state.h"
#include "text/ascii.h"

namespace door {

namespace {

using namespace fields;

constexpr std::size_t kUserRecordSize = 400;
constexpr std::size_t kUsersSysRecordSize = 258;

std::int16_t MinusOneFlag(std::span<const std::uint8_t> record, std::size_t offset) {
  return TextAt(record, offset, 2) == "-1" ? -1 : 0;
}

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

// The size of a record file, with the fault of a file that is missing or no plain file.
long long RecordFileSize(const std::string& path) {
  long long size = FileSize(path);
  if (size >= 0) return size;
  std::error_code error;
  // A missing file or directory: the file layer names the fault without reading anything.
  if (!std::filesystem::exists(path, error)) ReadBytes(path);
  throw RuntimeFault{kPathFileAccessError, 0};
}

// Reads `record.size()` bytes at `offset` of a file of `size` bytes, or as many as the file
// holds; the rest of the record is NUL bytes. Only the record is read, however big the file.
std::size_t ReadRecordAt(const std::string& path, long long size, long long offset,
                         std::span<std::uint8_t> record) {
  std::fill(record.begin(), record.end(), std::uint8_t{0});
  if (offset >= size) return 0;
  errno = 0;
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
  if (!file) throw RuntimeFault{ErrorNumberFromErrno(errno), 0};
  if (std::fseek(file.get(), static_cast<long>(offset), SEEK_SET) != 0) {
    throw RuntimeFault{kDeviceIoError, 0};
  }
  auto want = static_cast<std::size_t>(
      std::min<long long>(size - offset, static_cast<long long>(record.size())));
  if (std::fread(record.data(), 1, want, file.get()) != want) {
    throw RuntimeFault{kDeviceIoError, 0};
  }
  return want;
}

// A whole record file of one record; a file shorter than a PCBoard record is refused.
void ReadRecordFile(const std::string& path, std::span<std::uint8_t> record,
                    const DropFileRefused& refusal) {
  long long size = RecordFileSize(path);
  if (size < kMinPcboardRecordFile) throw refusal;
  ReadRecordAt(path, size, 0, record);
}

// Record `number` (record 1 at offset 0) of the user file of 400-byte records. A record that
// starts past the end is a bad record number; one cut short by the end of the file reads as
// far as the file goes.
void ReadUserRecord(const std::string& path, std::int16_t number,
                    std::array<std::uint8_t, kUserRecordSize>& record) {
  long long size = RecordFileSize(path);
  if (number < 1) throw RuntimeFault{kBadRecordNumber, 0};
  long long offset = static_cast<long long>(number - 1) * static_cast<long long>(kUserRecordSize);
  if (offset >= size) throw RuntimeFault{kBadRecordNumber, 0};
  ReadRecordAt(path, size, offset, record);
}

// PCBOARD.SYS into the door state; the USERS.SYS format takes its caller's name, password and
// minutes online from USERS.SYS instead.
void TakePcboardSys(bool users_sys) {
  const std::span<const std::uint8_t> record(state.pcboard_sys_record);
  state.local_display = MinusOneFlag(record, 0);
  state.printer_on = MinusOneFlag(record, 2);
  state.page_bell = MinusOneFlag(record, 4);
  state.caller_alarm = MinusOneFlag(record, 6);
  state.sysop_next = text::Trim(TextAt(record, 8, 1));
  state.error_corrected = TextAt(record, 9, 2) == "-1" ? 1 : 0;
  if (TextAt(record, 11, 1) == "Y") {
    state.graphics_text = "Y";
    state.colour_allowed = -1;
  } else {
    state.graphics_text = "N";
    state.colour_allowed = 0;
  }
  state.node_chat_status = TextAt(record, 12, 1);
  state.locked_speed = text::Trim(TextAt(record, 13, 5));
  state.connect_speed = text::UpperCase(text::Trim(TextAt(record, 18, 5)));
  if (state.connect_speed.empty()) throw DropFileSilentEnd{};
  state.user_record = Int16At(record, 23);
  state.sysop_is_user = state.user_record == 1 ? 1 : 0;
  state.first_name = text::Trim(TextAt(record, 25, 15));
  if (!users_sys) state.password = text::Trim(TextAt(record, 40, 12));
  state.logon_minute = Int16At(record, 52);
  if (!users_sys) state.minutes_online = Int16At(record, 54);
  state.logon_time = TextAt(record, 56, 5);
  state.pcb_time_allowed = Int16At(record, 61);
  state.download_k_allowed = Int16At(record, 63);
  if (!users_sys) state.user_name = text::Trim(TextAt(record, 84, 25));
  state.time_limit = Int16At(record, 109);
  state.node_number = ByteAt(record, 111);
  state.com_port = DigitValue(TextAt(record, 125, 1));
}

// Line 29 names the user file, line 90 holds the network flag.
void ReadPcboardDat(const std::string& path) {
  const std::vector<std::string> lines = ReadTextLines(ResolvePath(path));
  LineAt(lines, 90);
  state.users_file_path = text::Trim(LineAt(lines, 29));
  state.network_flag = text::Trim(LineAt(lines, 90)) == "-1" ? 1 : 0;
}

void TakeUserRecord(bool users_sys) {
  const std::span<const std::uint8_t> record(state.users_file_record);
  if (!users_sys) {
    state.caller_city = text::Trim(TextAt(record, 25, 24));
    state.data_phone = text::Trim(TextAt(record, 61, 13));
    state.home_phone = text::Trim(TextAt(record, 74, 13));
  }
  const std::string date = text::Trim(TextAt(record, 87, 6));  // YYMMDD
  state.last_call_date = Mid(date, 3, 2) + "-" + Mid(date, 5, 2) + "-" + Mid(date, 1, 2);
  state.last_scan_date = TextAt(record, 101, 6);
  state.expiration_date = TextAt(record, 185, 6);
  if (users_sys) return;
  state.expert_mode = TextAt(record, 98, 1);
  state.protocol = TextAt(record, 99, 1);
  state.security_level = ByteAt(record, 107);
  state.times_on = Int16At(record, 108);
  state.page_length = ByteAt(record, 110);
  state.uploads_total = Int16At(record, 111);
  state.downloads_total = Int16At(record, 113);
  state.user_comment = TextAt(record, 123, 30);
  state.elapsed_today = Int16At(record, 183);
}

void TakeUsersSys() {
  const std::span<const std::uint8_t> record(state.users_sys_record);
  state.user_name = text::Trim(NulsToBlanks(TextAt(record, 40, 26)));
  state.caller_city = text::Trim(NulsToBlanks(TextAt(record, 66, 25)));
  state.password = text::Trim(NulsToBlanks(TextAt(record, 91, 13)));
  state.data_phone = text::Trim(TextAt(record, 104, 14));
  state.home_phone = text::Trim(TextAt(record, 118, 14));
  state.expert_mode = ByteAt(record, 140) == 1 ? "Y" : "N";
  state.protocol = TextAt(record, 141, 1);
  state.security_level = Int16At(record, 145);
  state.times_on = Int16At(record, 147);
  state.page_length = ByteAt(record, 149);
  state.uploads_total = Int16At(record, 150);
  state.downloads_total = Int16At(record, 152);
  state.user_comment = text::Trim(NulsToBlanks(TextAt(record, 158, 31)));
  state.elapsed_today = Int16At(record, 220);
}

// The part both formats share: PCBOARD.SYS, PCBOARD.DAT beside it, the caller's user record.
void ReadPcboardFiles(const std::string& pcboard_sys_path, const DropFileRefused& refusal,
                      bool users_sys) {
  ReadRecordFile(ResolvePath(pcboard_sys_path), state.pcboard_sys_record, refusal);
  TakePcboardSys(users_sys);
  ReadPcboardDat(PcboardDatPathFor(pcboard_sys_path));
  ReadUserRecord(ResolvePath(state.users_file_path), state.user_record, state.users_file_record);
  TakeUserRecord(users_sys);
}

}  // namespace

void ReadPcboardSys() {
  state.pcboard_format = 1;
  state.userssys_format = 0;
  const std::string path = ResolvePath(state.drop_file_path);
  RememberResolvedPaths(state.drop_file_path, path, path);
  ReadPcboardFiles(state.drop_file_path,
                   DropFileRefused{"Error reading " + state.drop_file_path, 15, 2}, false);
}

void ReadUsersSys() {
  state.pcboard_format = 1;
  state.userssys_format = 1;
  const std::string pcboard_sys = PcboardSysPathFor(state.drop_file_path);
  const std::string path = ResolvePath(state.drop_file_path);
  RememberResolvedPaths(state.drop_file_path, path, ResolvePath(pcboard_sys));
  ReadPcboardFiles(pcboard_sys, DropFileRefused{"Error reading PCBOARD.SYS", 15, 4}, true);
  long long size = RecordFileSize(path);
  if (ReadRecordAt(path, size, 0, state.users_sys_record) < kUsersSysRecordSize) {
    throw RuntimeFault{kInputPastEnd, 0};
  }
  TakeUsersSys();
}

}  // namespace door
