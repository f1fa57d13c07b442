// The PCBoard writers: the PCBOARD.SYS and USERS.SYS records kept by the reader, with the
// fields the call changed replaced, written back over record 1 of their files. The PCBoard
// user file is never written.
#include <string>
#include <vector>

#include "door/getsys/fields.h"
#include "door/putsys/putsys.h"
#include "door/vantry/files.h"
#include "door/vantry/numbers.h"
#include "door/vantry/state.h"

namespace door {

namespace {

using namespace fields;

const char* MinusOneText(std::int16_t flag) { return flag != 0 ? "-1" : " 0"; }

}  // namespace

void WritePcboardSys(const std::string& path) {
  std::vector<std::uint8_t> record(state.pcboard_sys_record.begin(),
                                   state.pcboard_sys_record.end());
  PutText(record, 0, MinusOneText(state.local_display));
  PutText(record, 2, MinusOneText(state.printer_on));
  PutText(record, 4, MinusOneText(state.page_bell));
  PutText(record, 6, MinusOneText(state.caller_alarm));
  PutByte(record, 8, static_cast<std::uint8_t>(FirstOrBlank(state.sysop_next)));
  PutByte(record, 11, static_cast<std::uint8_t>(FirstOrBlank(state.graphics_text)));
  PutByte(record, 12, static_cast<std::uint8_t>(FirstOrBlank(state.node_chat_status)));
  PutInt16(record, 54, state.minutes_online);
  PutInt16(record, 63, WholeNumber(state.download_k_allowed));
  PutInt16(record, 109, state.time_left);
  WriteBytesAt(path, 0, record);
}

void WriteUsersSys(const std::string& path) {
  std::vector<std::uint8_t> record(state.users_sys_record.begin(), state.users_sys_record.end());
  PutByte(record, 39, 1);
  PutByte(record, 141, static_cast<std::uint8_t>(FirstOrBlank(state.protocol)));
  PutInt16(record, 145,
           static_cast<std::int16_t>(static_cast<std::uint16_t>(
               static_cast<std::uint32_t>(state.security_level) & 0xFFFFu)));
  PutByte(record, 149, static_cast<std::uint8_t>(state.page_length & 0xFF));
  PutInt16(record, 150, state.uploads_total);
  PutInt16(record, 152, state.downloads_total);
  PutInt16(record, 220,
           ClampI16(static_cast<long long>(state.elapsed_today) + state.minutes_in_door +
                    state.time_adjust));
  WriteBytesAt(path, 0, record);
}

}  // namespace door
