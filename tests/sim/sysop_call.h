// What the sysop-console call tests share: the door started for the call in the play folder
// around a small body of kit calls, a body that takes one-key answers and looks at the door
// after each, the two status rows of the local grid as text and attribute codes, rows built
// from (column, text) pieces, the lines of a written-back DOOR.SYS, and a PCBoard call.
#pragma once

#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "door/vantry/state.h"
#include "door/vantry/vantry.h"
#include "platform/sim/sim.h"
#include "support/play_folder.h"
#include "support/sim_call.h"
#include "unit/dropfile_fixture.h"

namespace sysoptest {

using platform::PcKey;
using platform::sim::ExtendedKey;

inline PcKey Key(std::uint8_t scan_code) { return ExtendedKey(scan_code); }
inline PcKey Alt(std::uint8_t scan_code, std::uint8_t locks = 0) {
  return ExtendedKey(scan_code, static_cast<std::uint8_t>(platform::kShiftAlt | locks));
}
inline PcKey Char(char c) { return PcKey{static_cast<std::uint8_t>(c), 0, 0}; }

using support::Door;

// `count` one-key answers; `after` runs after each with its index.
inline std::function<void()> Answers(int count, std::function<void(int)> after) {
  return [count, after] {
    for (int i = 0; i < count; ++i) {
      door::GetInput(1, 0);
      after(i);
    }
  };
}

// A PC attribute as one letter: N the node's yellow on red, - black on grey, B blinking black
// on grey, . light grey on black; anything else as ?.
inline char AttrCode(std::uint8_t attr) {
  switch (attr) {
    case 0x4E:
      return 'N';
    case 0x70:
      return '-';
    case 0xF0:
      return 'B';
    case 0x07:
      return '.';
    default:
      return '?';
  }
}

struct StatusRows {
  std::string text24, text25, attr24, attr25;
  bool operator==(const StatusRows&) const = default;
};

inline std::string AttrRow(const platform::Console& console, int row) {
  std::string codes;
  for (int col = 1; col <= platform::kScreenCols; ++col)
    codes += AttrCode(console.At(row, col).attr);
  return codes;
}

inline StatusRows Rows(const platform::Console& console) {
  return {console.RowText(24), console.RowText(25), AttrRow(console, 24), AttrRow(console, 25)};
}

// An 80-column row of blanks with each text written at its column.
inline std::string Row(std::initializer_list<std::pair<int, std::string>> pieces) {
  std::string row(platform::kScreenCols, ' ');
  for (const auto& [col, text] : pieces) {
    row.replace(static_cast<std::size_t>(col - 1), text.size(), text);
  }
  row.resize(platform::kScreenCols);
  return row;
}

// Every row 1-25 blank in light grey on black.
inline bool LocalScreenBlank(const platform::Console& console) {
  for (int row = 1; row <= platform::kScreenRows; ++row) {
    if (console.RowText(row) != std::string(platform::kScreenCols, ' ')) return false;
    if (AttrRow(console, row) != std::string(platform::kScreenCols, '.')) return false;
  }
  return true;
}

// Line `number` (from 1) of a CR LF text file; empty past its end.
inline std::string LineOf(const std::string& text, int number) {
  std::size_t start = 0;
  for (int line = 1; line < number; ++line) {
    start = text.find("\r\n", start);
    if (start == std::string::npos) return "";
    start += 2;
  }
  std::size_t end = text.find("\r\n", start);
  return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// How often `text` was sent down the line.
inline int TimesSent(const std::string& sent, const std::string& text) {
  int count = 0;
  for (std::size_t at = sent.find(text); at != std::string::npos; at = sent.find(text, at + 1)) {
    ++count;
  }
  return count;
}

// A remote PCBoard call: the configuration naming PCBOARD.SYS, the record, PCBOARD.DAT beside
// it naming the user file, and the user file with the caller in record 2.
inline void WritePcboardCall(const support::PlayFolder& folder, const droptest::Record& record) {
  folder.WriteConfig("PCBOARD.SYS");
  folder.WriteFile("PCBOARD.SYS", record.bytes);
  folder.WriteFile("PCBOARD.DAT", droptest::PcboardDat("USERS"));
  folder.WriteFile("USERS", droptest::UsersFile());
}

}  // namespace sysoptest
