// The console key decoder against the terminals' own descriptions: for each terminal type a
// sysop is likely to watch from, the key strings its terminfo entry gives (read with
// `infocmp -1 -x`) must each decode to the one PC key the door expects. A type whose
// description is not installed is skipped.
#include <gtest/gtest.h>
#include <stdio.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/real/key_decoder.h"

namespace platform::real {
namespace {

// The capabilities of one terminfo entry: strings decoded to bytes, booleans as "".
using Entry = std::map<std::string, std::string>;

// A terminfo string value as bytes: \E, ^X, \n and the other backslash forms, octal \ddd.
std::string Unescape(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '^' && i + 1 < text.size()) {
      char next = text[++i];
      out += next == '?' ? '\x7f' : static_cast<char>(next & 0x1F);
      continue;
    }
    if (c != '\\' || i + 1 >= text.size()) {
      out += c;
      continue;
    }
    char next = text[++i];
    switch (next) {
      case 'E':
      case 'e':
        out += '\x1b';
        break;
      case 'n':
      case 'l':
        out += '\n';
        break;
      case 'r':
        out += '\r';
        break;
      case 't':
        out += '\t';
        break;
      case 'b':
        out += '\b';
        break;
      case 'f':
        out += '\f';
        break;
      case 's':
        out += ' ';
        break;
      default:
        if (next >= '0' && next <= '7') {
          int value = 0;
          int digits = 0;
          for (; digits < 3 && i < text.size() && text[i] >= '0' && text[i] <= '7'; ++digits) {
            value = value * 8 + (text[i++] - '0');
          }
          --i;
          out += static_cast<char>(value == 0200 ? 0 : value);  // \200 is how NUL is written
        } else {
          out += next;  // \\ \^ \, \:
        }
    }
  }
  return out;
}

// The entry of `term`, or nothing when infocmp or the description is missing.
std::optional<Entry> ReadEntry(const std::string& term) {
  std::string command = "infocmp -1 -x '" + term + "' 2>/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return std::nullopt;
  std::string text;
  char buffer[4096];
  while (std::size_t got = fread(buffer, 1, sizeof buffer, pipe)) text.append(buffer, got);
  if (pclose(pipe) != 0 || text.empty()) return std::nullopt;
  Entry entry;
  std::size_t start = 0;
  bool names_line = true;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    start = end + 1;
    if (line.empty() || line[0] == '#') continue;
    if (names_line) {  // the first line names the terminal
      names_line = false;
      continue;
    }
    std::size_t first = line.find_first_not_of(" \t");
    if (first == std::string::npos) continue;
    line = line.substr(first);
    if (!line.empty() && line.back() == ',') line.pop_back();
    std::size_t equals = line.find('=');
    if (equals == std::string::npos) {
      entry[line] = "";
    } else {
      entry[line.substr(0, equals)] = Unescape(line.substr(equals + 1));
    }
  }
  return entry;
}

std::vector<PcKey> Decode(const std::string& bytes) {
  KeyDecoder decoder;
  for (char byte : bytes) decoder.Feed(static_cast<std::uint8_t>(byte), 0.0);
  std::vector<PcKey> keys;
  while (std::optional<PcKey> key = decoder.Poll(10.0)) keys.push_back(*key);
  return keys;
}

std::string Visible(const std::string& bytes) {
  std::string out;
  for (unsigned char c : bytes) {
    if (c == 27) {
      out += "\\E";
    } else if (c < 32 || c >= 127) {
      out += "\\x" + std::to_string(c);
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

class TerminfoKeys : public ::testing::TestWithParam<const char*> {};

TEST_P(TerminfoKeys, EveryKeyTheDoorUsesDecodesToItsPcKey) {
  std::optional<Entry> entry = ReadEntry(GetParam());
  if (!entry) GTEST_SKIP() << "no terminfo description of " << GetParam();
  const std::vector<std::pair<std::string, PcKey>> wanted = {
      {"kf3", {0, scan::kF3, 0}},
      {"kf4", {0, scan::kF4, 0}},
      {"kf5", {0, scan::kF5, 0}},
      {"kf7", {0, scan::kF7, 0}},
      {"kf8", {0, scan::kF8, 0}},
      {"kf9", {0, scan::kF9, 0}},
      {"kf10", {0, scan::kF10, 0}},
      {"khome", {0, scan::kHome, 0}},
      {"kcuu1", {0, scan::kUp, 0}},
      {"kcud1", {0, scan::kDown, 0}},
      {"kcub1", {0, scan::kLeft, 0}},
      {"kcuf1", {0, scan::kRight, 0}},
      {"kbs", {8, 0, 0}},
  };
  bool f_keys_described = false;
  for (const auto& [name, key] : wanted) {
    auto found = entry->find(name);
    if (found == entry->end()) continue;  // the terminal has no such key
    if (name == "kf10") f_keys_described = true;
    std::vector<PcKey> keys = Decode(found->second);
    ASSERT_EQ(keys.size(), 1u) << name << "=" << Visible(found->second);
    EXPECT_EQ(keys[0], key) << name << "=" << Visible(found->second) << " gave {"
                            << int{keys[0].code} << "," << int{keys[0].scan} << ","
                            << int{keys[0].shift} << "}";
  }
  EXPECT_TRUE(f_keys_described) << GetParam() << " describes no F10";
  // A terminal with a meta key sends Alt-x either as ESC x or with the eighth bit set.
  const PcKey alt_x{0, scan::kAltX, kShiftAlt};
  const PcKey alt_n{0, scan::kAltN, kShiftAlt};
  EXPECT_EQ(Decode("\x1bx"), std::vector<PcKey>{alt_x});
  EXPECT_EQ(Decode("\x1bn"), std::vector<PcKey>{alt_n});
  if (entry->count("km") != 0) {
    EXPECT_EQ(Decode("\xf8"), std::vector<PcKey>{alt_x});
    EXPECT_EQ(Decode("\xee"), std::vector<PcKey>{alt_n});
  }
}

INSTANTIATE_TEST_SUITE_P(Consoles, TerminfoKeys,
                         ::testing::Values("xterm-256color", "xterm", "screen", "screen-256color",
                                           "tmux-256color", "tmux", "linux",
                                           "rxvt-unicode-256color", "vt220"),
                         [](const ::testing::TestParamInfo<const char*>& param_info) {
                           std::string name;
                           for (const char* c = param_info.param; *c != '\0'; ++c) {
                             name += (*c == '-') ? '_' : *c;
                           }
                           return name;
                         });

TEST(TerminfoUnescape, ReadsTheFormsEntriesUse) {
  EXPECT_EQ(Unescape("\\E[21~"), "\x1b[21~");
  EXPECT_EQ(Unescape("\\eOR"), "\x1bOR");
  EXPECT_EQ(Unescape("^?"), "\x7f");
  EXPECT_EQ(Unescape("^H"), "\b");
  EXPECT_EQ(Unescape("\\177\\200\\0\\,\\\\"), std::string("\x7f\0\0,\\", 5));
}

}  // namespace
}  // namespace platform::real
