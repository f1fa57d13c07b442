// The caller's escape filter: every key sequence of xterm, vt220, the Linux console and the BBS
// terminals (8-bit CSI, DoorWay) and a late cursor report are dropped whole however they are
// read, while the bytes around them, a lone ESC's follower, the O and letter of an Alt+O and
// what comes after a sequence's time-out pass as the caller's own.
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
    for (char byte : bytes) passed += filter.Pass(static_cast<std::uint8_t>(byte), at);
  }
  return passed;
}

TEST(EscapeFilter, DropsEveryKeySequenceWholeAndPassesTheTextAroundIt) {
  for (const support::TerminalKey& key : support::kTerminalKeys) {
    SCOPED_TRACE(std::string(key.terminal) + " " + key.key);
    EXPECT_EQ(Passed({{0, "y" + std::string(key.bytes) + "n\r"}}), "yn\r");
    // Read a byte at a time within the time-out, as a slow line hands it over.
    std::vector<std::pair<double, std::string>> slow;
    double at = 10;
    for (char byte : key.bytes) {
      slow.push_back({at, {byte}});
      at += 0.02;
    }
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
      {"backspace after ESC O: the O was typed", {{0, "\x1bO\x7fx"}}, "O\x7fx"},
      {"Alt+O and a word at 0.2 s a key",
       {{0, "\x1b"}, {0.2, "O"}, {0.4, "g"}, {0.6, "re"}},
       "Ogre"},
      {"Alt+O and a pause", {{0, "\x1bO"}, {2, "g"}}, "Og"},
      {"Alt+O before an ESC", {{0, "\x1bO\x1b[Ax"}}, "Ox"},
      {"ESC O and a keypad digit", {{0, "\x1bOq5"}}, "5"},
      {"ESC O and a digit of the top row", {{0, "\x1bO1"}}, "O1"},
      {"an 8-bit CSI with its parameters",
       {{0,
         "a\x9b"
         "1;5A"
         "b"}},
       "ab"},
      {"an 8-bit CSI cut by a pause",
       {{0,
         "\x9b"
         "2"},
        {1, "4"}},
       "4"},
      {"telnet's CR NUL passes", {{0, std::string("y\r\0n", 4)}}, std::string("y\r\0n", 4)},
      {"a DoorWay pair takes any byte",
       {{0, std::string("a\0\x1b"
                        "b",
                        4)}},
       "ab"},
      {"a DoorWay pair cut by a pause", {{0, std::string("\0", 1)}, {1, "x"}}, "x"},
      {"two DoorWay pairs", {{0, std::string("\0H\0Pz", 5)}}, "z"},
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
