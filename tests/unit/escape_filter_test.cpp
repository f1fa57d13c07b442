// The caller's escape filter: every key sequence of xterm, vt220 and the Linux console and a
// late cursor report are dropped whole however they are read, while the bytes around them, a
// lone ESC's follower and what comes after a sequence's time-out pass as the caller's own.
#include "door/vantry/escape_filter.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "support/terminal_keys.h"

namespace door {
namespace {

// The bytes that pass, for `pieces` each read at its own time.
std::string Passed(const std::vector<std::pair<double, std::string>>& pieces) {
  EscapeFilter filter;
  std::string passed;
  for (const auto& [at, bytes] : pieces) {
    for (char byte : bytes) {
      if (!filter.Drops(static_cast<std::uint8_t>(byte), at)) passed += byte;
    }
  }
  return passed;
}

TEST(EscapeFilter, DropsEveryKeySequenceWholeAndPassesTheTextAroundIt) {
  for (const support::TerminalKey& key : support::kTerminalKeys) {
    SCOPED_TRACE(std::string(key.terminal) + " " + key.key);
    EXPECT_EQ(Passed({{0, std::string("y") + key.bytes + "n\r"}}), "yn\r");
    // Read a byte at a time within the time-out, as a slow line hands it over.
    std::vector<std::pair<double, std::string>> slow;
    double at = 10;
    for (const char* byte = key.bytes; *byte != 0; ++byte, at += 0.02)
      slow.push_back({at, {*byte}});
    slow.push_back({at, "5"});
    EXPECT_EQ(Passed(slow), "5");
  }
  EXPECT_EQ(Passed({{0, support::AllTerminalKeys() + "Crusher\r"}}), "Crusher\r");
}

TEST(EscapeFilter, WhatTheSequenceRulesDoNotCoverIsTheCallersOwn) {
  struct Case {
    const char* name;
    std::vector<std::pair<double, std::string>> pieces;
    std::string passed;
  } cases[] = {
      {"a lone ESC is dropped, its follower kept",
       {{0,
         "\x1b"
         "12\r"}},
       "12\r"},
      {"ESC then a letter typed later", {{0, "\x1b"}, {2, "y"}}, "y"},
      {"ESC then [ typed by hand later", {{0, "\x1b"}, {2, "[A"}}, "[A"},
      {"a sequence never finished ends at its time-out", {{0, "\x1b[2"}, {1, "n"}}, "n"},
      {"a control byte breaks a sequence off", {{0, "\x1b[2\r"}}, "\r"},
      {"backspace breaks it off too", {{0, "\x1bO\x7fx"}}, "\x7fx"},
      {"ESC ESC: the second starts the sequence", {{0, "\x1b\x1b[Bq"}}, "q"},
      {"an ESC inside a sequence starts the next", {{0, "\x1b[1\x1b[Az"}}, "z"},
      {"endless parameters end at the time-out",
       {{0, "\x1b[" + std::string(500, '9')}, {1, "7"}},
       "7"},
      {"a cursor report cut by a pause", {{0, "\x1b[2"}, {0.3, "4;80R"}, {0.4, "n"}}, "n"},
      {"bytes with bit 7 set pass", {{0, "\x1b[\xc3\xa9"}}, "\xc3\xa9"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Passed(c.pieces), c.passed) << c.name;
  }
}

}  // namespace
}  // namespace door
