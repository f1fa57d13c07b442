// The screens' fixed pictures and texts: sizes, character sets, the pieces of each picture that
// other screens rely on (the exclamation-mark boxes, the title frame, the belt's strap, plate and
// stand), box-drawing joints that meet, and the holds menu against the hold table.
#include "game/lifting1/art.h"

#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "game/grapp/opponent.h"

namespace game {
namespace {

using Picture = std::vector<std::string>;

constexpr char kFull = '\xDB';
constexpr char kLight = '\xB0';
constexpr char kMedium = '\xB1';
constexpr char kHorizontal = '\xC4';
constexpr char kDoubleVertical = '\xBA';

// Every line has `width` bytes and only characters of `allowed`.
void ExpectShape(const Picture& picture, std::size_t lines, std::size_t width,
                 const std::string& allowed) {
  ASSERT_EQ(picture.size(), lines);
  for (std::size_t i = 0; i < picture.size(); ++i) {
    EXPECT_EQ(picture[i].size(), width) << "line " << i + 1;
    EXPECT_EQ(picture[i].find_first_not_of(allowed), std::string::npos) << "line " << i + 1;
  }
}

// The arms of the box pieces whose joints must meet another piece: corners and side pieces
// on both their arms, T-pieces on their vertical arm (their horizontal arms may end a bar).
struct Arms {
  bool up, down, left, right;
};
bool Checked(char ch, Arms& arms) {
  switch (static_cast<unsigned char>(ch)) {
    case 0xD6:
    case 0xDA:
      arms = {false, true, false, true};
      return true;  // ╓ ┌
    case 0xB7:
    case 0xBF:
      arms = {false, true, true, false};
      return true;  // ╖ ┐
    case 0xD3:
    case 0xC0:
      arms = {true, false, false, true};
      return true;  // ╙ └
    case 0xBD:
    case 0xD9:
      arms = {true, false, true, false};
      return true;  // ╜ ┘
    case 0xC7:
      arms = {true, true, false, true};
      return true;  // ╟
    case 0xB6:
      arms = {true, true, true, false};
      return true;  // ╢
    case 0xD2:
      arms = {false, true, false, false};
      return true;  // ╥
    case 0xD0:
      arms = {true, false, false, false};
      return true;  // ╨
    default:
      return false;
  }
}
Arms AllArms(char ch) {
  switch (static_cast<unsigned char>(ch)) {
    case 0xC4:
      return {false, false, true, true};  // ─
    case 0xB3:
    case 0xBA:
      return {true, true, false, false};  // │ ║
    case 0xD6:
    case 0xDA:
      return {false, true, false, true};
    case 0xB7:
    case 0xBF:
      return {false, true, true, false};
    case 0xD3:
    case 0xC0:
      return {true, false, false, true};
    case 0xBD:
    case 0xD9:
      return {true, false, true, false};
    case 0xC7:
      return {true, true, false, true};
    case 0xB6:
      return {true, true, true, false};
    case 0xD2:
      return {false, true, true, true};
    case 0xD0:
      return {true, false, true, true};
    default:
      return {false, false, false, false};
  }
}

// Lists every joint that leads nowhere, as "line:column".
std::vector<std::string> OpenJoints(const Picture& picture, std::size_t first, std::size_t count) {
  std::vector<std::string> open;
  const auto at = [&](std::size_t row, std::size_t col) -> char {
    if (row < first || row >= first + count || col >= picture[row].size()) return ' ';
    return picture[row][col];
  };
  for (std::size_t r = first; r < first + count; ++r) {
    for (std::size_t c = 0; c < picture[r].size(); ++c) {
      Arms arms{};
      if (!Checked(picture[r][c], arms)) continue;
      const bool ok = (!arms.up || (r > first && AllArms(at(r - 1, c)).down)) &&
                      (!arms.down || AllArms(at(r + 1, c)).up) &&
                      (!arms.left || (c > 0 && AllArms(at(r, c - 1)).right)) &&
                      (!arms.right || AllArms(at(r, c + 1)).left);
      if (!ok) open.push_back(std::to_string(r + 1) + ":" + std::to_string(c + 1));
    }
  }
  return open;
}

TEST(Cp437Art, MapsTheDrawingCharactersAndRejectsOthers) {
  EXPECT_EQ(Cp437Art("─│║╓╖╙╜╥╨╟╢┌┐└┘█░▒"),
            "\xC4\xB3\xBA\xD6\xB7\xD3\xBD\xD2\xD0\xC7\xB6\xDA\xBF\xC0\xD9\xDB\xB0\xB1");
  EXPECT_EQ(Cp437Art("() ()/\\ -x"), "() ()/\\ -x");
  EXPECT_EQ(Cp437ArtLines({"║ ║", "╨─╨"}), (Picture{"\xBA \xBA", "\xD0\xC4\xD0"}));
  for (const char* bad : {"═", "é", "a\tb", "\xE2\x94", "\xC4"}) {
    EXPECT_THROW(Cp437Art(bad), std::invalid_argument) << bad;
  }
}

TEST(TitleArt, LogoIsBrtInShadedBlocks) {
  const Picture& logo = TitleLogo();
  ASSERT_EQ(logo.size(), 8u);
  for (std::size_t i = 0; i < 7; ++i) EXPECT_EQ(logo[i].size(), 42u) << "line " << i + 1;
  EXPECT_EQ(logo[7].size(), 41u);
  EXPECT_EQ(logo[1], logo[2]);
  EXPECT_EQ(logo[1], logo[3]);
  const std::string blocks{' ', kFull, kLight, kMedium};
  for (const std::string& line : logo) {
    EXPECT_EQ(line.find_first_not_of(blocks), std::string::npos);
  }
  EXPECT_EQ(logo[0].find_first_of(std::string{kLight, kMedium}), std::string::npos);
  EXPECT_EQ(logo[7].find_first_not_of(std::string{' ', kLight}), std::string::npos);
  // From the second line on, each stroke (a run of full blocks, at least two thick) has its
  // shade right at its left.
  for (std::size_t i = 1; i < 7; ++i) {
    const std::string& line = logo[i];
    for (std::size_t c = 0; c < line.size(); ++c) {
      if (line[c] != kFull || (c > 0 && line[c - 1] == kFull)) continue;
      std::size_t end = c;
      while (end < line.size() && line[end] == kFull) ++end;
      EXPECT_GE(end - c, 2u) << "line " << i + 1 << " column " << c + 1;
      ASSERT_GT(c, 0u);
      EXPECT_TRUE(line[c - 1] == kLight || line[c - 1] == kMedium)
          << "line " << i + 1 << " column " << c + 1;
    }
  }
  // The shadow lies under the letters.
  for (std::size_t c = 0; c < logo[7].size(); ++c) {
    if (logo[7][c] == kLight) {
      EXPECT_NE(logo[6][c], ' ') << "column " << c + 1;
    }
  }
}

TEST(TitleArt, FrameLinesAndCredits) {
  const std::string shade2(2, kLight);
  EXPECT_EQ(TitleFrameSide(), shade2 + std::string(48, ' ') + shade2);
  EXPECT_EQ(TitleFrameRule(), shade2 + std::string(48, kHorizontal) + shade2);
  EXPECT_EQ(TitleFrameSolid(), std::string(52, kLight));
  const Picture& credits = TitleCredits();
  ASSERT_EQ(credits.size(), 4u);
  for (const std::string& line : credits) {
    ASSERT_EQ(line.size(), 52u);
    EXPECT_EQ(line.substr(0, 2), shade2);
    EXPECT_EQ(line.substr(50), shade2);
    const std::string inner = line.substr(2, 48);
    for (char ch : inner) EXPECT_TRUE(ch >= 0x20 && ch < 0x7F) << inner;
    const std::size_t left = inner.find_first_not_of(' ');
    ASSERT_NE(left, std::string::npos);
    const std::size_t right = 47 - inner.find_last_not_of(' ');
    EXPECT_TRUE(left == right || left + 1 == right) << inner;
  }
}

TEST(ChampionArt, BeltHasPlateStrapLettersAndStand) {
  const Picture& belt = ChampionBelt();
  ExpectShape(belt, 17, 78, "\xD6\xB7\xD3\xBD\xBA\xC4\xC7\xB6\xD2\xD0\xDA\xBF\xC0\xD9/\\() ");
  // The plate's sides are where the divider (line 11) has them.
  const std::string& divider = belt[10];
  const std::size_t left = divider.find(kDoubleVertical);
  const std::size_t right = divider.rfind(kDoubleVertical);
  ASSERT_NE(left, std::string::npos);
  ASSERT_EQ(right - left, 61u);
  EXPECT_EQ(divider.substr(left + 1, 60), std::string(60, kHorizontal));
  EXPECT_EQ(belt[0][left], '\xD6');
  EXPECT_EQ(belt[0][right], '\xB7');
  for (std::size_t i = 1; i < 17; ++i) {
    const bool strap = i == 3 || i == 7;
    EXPECT_EQ(belt[i][left], strap ? '\xB6' : kDoubleVertical) << "line " << i + 1;
    EXPECT_EQ(belt[i][right], strap ? '\xC7' : kDoubleVertical) << "line " << i + 1;
    // Outside the plate: the strap on lines 4 and 8, its studs and end on line 6.
    const std::string outside_left = belt[i].substr(0, left);
    const std::string outside_right = belt[i].substr(right + 1);
    if (strap) {
      EXPECT_EQ(outside_left, std::string(left, kHorizontal));
      EXPECT_EQ(outside_right, std::string(77 - right, kHorizontal));
    } else if (i == 5) {
      EXPECT_EQ(outside_left.substr(0, 5), "() ()");
      EXPECT_EQ(outside_right.substr(outside_right.size() - 3), std::string(3, kHorizontal));
    } else {
      EXPECT_EQ(outside_left.find_first_not_of(' '), std::string::npos) << "line " << i + 1;
      EXPECT_EQ(outside_right.find_first_not_of(' '), std::string::npos) << "line " << i + 1;
    }
  }
  // Letters on lines 2-10, nothing but the stand below the divider: one "/" and one "\" that
  // spread one column further apart on each line.
  for (std::size_t i = 1; i < 10; ++i) {
    EXPECT_NE(belt[i].substr(left + 1, 60).find_first_not_of(' '), std::string::npos);
  }
  std::size_t slash = belt[11].find('/');
  std::size_t backslash = belt[11].find('\\');
  ASSERT_EQ(backslash, slash + 1);
  for (std::size_t i = 11; i < 17; ++i) {
    std::string inner = belt[i].substr(left + 1, 60);
    EXPECT_EQ(belt[i].find('/'), slash - (i - 11)) << "line " << i + 1;
    EXPECT_EQ(belt[i].find('\\'), backslash + (i - 11)) << "line " << i + 1;
    inner[belt[i].find('/') - left - 1] = ' ';
    inner[belt[i].find('\\') - left - 1] = ' ';
    EXPECT_EQ(inner, std::string(60, ' ')) << "line " << i + 1;
  }
  EXPECT_EQ(OpenJoints(belt, 0, belt.size()), std::vector<std::string>{});
}

// YOU WON / YOU LOST: letters on the lines below the top ones, the exclamation mark of a tall
// and a small single-line box in the last three columns, one blank column between them.
TEST(ResultArt, WinAndLoseArtWithTheirExclamationBoxes) {
  struct Case {
    const Picture& art;
    std::size_t lines, width, tall;
  };
  const std::string allowed = "\xD2\xD3\xBD\xD6\xB7\xBA\xC4\xD0\xDA\xBF\xC0\xD9\xB3 ";
  for (const Case& c : {Case{WinArt(), 6, 71, 4}, Case{LoseArt(), 7, 73, 5}}) {
    SCOPED_TRACE(c.lines);
    ExpectShape(c.art, c.lines, c.width, allowed);
    std::vector<std::string> box;
    for (const std::string& line : c.art) box.push_back(line.substr(c.width - 3));
    std::vector<std::string> expected{"\xDA\xC4\xBF"};
    for (std::size_t i = 2; i < c.tall; ++i) expected.push_back("\xB3 \xB3");
    expected.insert(expected.end(), {"\xC0\xC4\xD9", "\xDA\xC4\xBF", "\xC0\xC4\xD9"});
    EXPECT_EQ(box, expected);
    const std::size_t first_letter_line = c.lines - 5;
    for (std::size_t i = 0; i < c.lines; ++i) {
      const std::string letters = c.art[i].substr(0, c.width - 4);
      EXPECT_EQ(c.art[i][c.width - 4], ' ');
      EXPECT_EQ(letters.find_first_of("\xDA\xBF\xC0\xD9\xB3"), std::string::npos);
      EXPECT_EQ(letters.find_first_not_of(' ') == std::string::npos, i < first_letter_line)
          << "line " << i + 1;
    }
    EXPECT_EQ(OpenJoints(c.art, 0, c.lines), std::vector<std::string>{});
  }
}

TEST(OpponentArt, BlockLetterJointsMeet) {
  for (const Opponent& o : Opponents()) {
    const Picture& art = o.art_lines;
    // Blocks are runs of lines of one width.
    for (std::size_t first = 0; first < art.size();) {
      std::size_t end = first;
      while (end < art.size() && art[end].size() == art[first].size()) ++end;
      EXPECT_EQ(OpenJoints(art, first, end - first), std::vector<std::string>{}) << o.card_name;
      first = end;
    }
  }
}

TEST(FixedTexts, StrengthsCheersAndJeersFitTheirRows) {
  for (const StrengthSet& set : StrengthSets()) {
    for (const std::string& line : set) {
      EXPECT_FALSE(line.empty());
      EXPECT_LE(line.size(), 40u);  // column 10, left of the opponent's column 50
    }
  }
  for (const auto* pairs : {&CheerLines(), &JeerLines()}) {
    for (const LinePair& pair : *pairs) {
      for (const std::string& line : pair) {
        EXPECT_FALSE(line.empty());
        EXPECT_LE(line.size(), 80u);
        EXPECT_NE(line.back(), ' ');
      }
    }
  }
  // The widest, centred from column 3.
  EXPECT_EQ(JeerLines()[1][1].size(), 73u);
}

// Each menu line holds the holds r, r+7 and r+14 at offsets 0, 22 and 45, named as the hold
// table names them.
TEST(FixedTexts, HoldsMenuLinesShowTheHoldTable) {
  const auto& lines = HoldsMenuLines();
  for (std::size_t r = 0; r < lines.size(); ++r) {
    std::string expected;
    for (std::size_t column = 0; column < 3; ++column) {
      const std::size_t hold = r + 1 + 7 * column;
      const std::size_t offset = std::array<std::size_t, 3>{0, 22, 45}[column];
      ASSERT_LE(expected.size(), offset - (column ? 2 : 0)) << "row " << r + 7;
      expected.resize(offset, ' ');
      expected += "<" + std::to_string(hold) + "> ";
      expected += HoldTable()[hold - 1].menu_name;
    }
    EXPECT_EQ(lines[r], expected) << "row " << r + 7;
  }
}

// The instructions file: plain text lines under 80 columns with CR LF ends, long enough to be
// paged.
TEST(HelpFile, PlainTextWithCrLfLines) {
  std::ifstream file(BRAWLTON_SOURCE_DIR "/data/PLAYER.HLP", std::ios::binary);
  ASSERT_TRUE(file) << "data/PLAYER.HLP";
  const std::string text{std::istreambuf_iterator<char>(file), {}};
  std::size_t lines = 0;
  for (std::size_t start = 0; start < text.size(); ++lines) {
    const std::size_t end = text.find("\r\n", start);
    ASSERT_NE(end, std::string::npos) << "line " << lines + 1 << " has no CR LF end";
    const std::string line = text.substr(start, end - start);
    EXPECT_LT(line.size(), 80u) << "line " << lines + 1;
    for (char ch : line) EXPECT_TRUE(ch >= 0x20 && ch < 0x7F) << "line " << lines + 1;
    start = end + 2;
  }
  EXPECT_GE(lines, 40u);
  EXPECT_LE(lines, 60u);
}

}  // namespace
}  // namespace game
