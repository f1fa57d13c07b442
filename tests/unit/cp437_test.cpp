// The PC character set: the CP437 to Unicode table both ways, and the 8x8 font that large
// letters are drawn from.
#include "text/cp437.h"

#include <gtest/gtest.h>

#include <bit>
#include <cctype>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/console.h"
#include "platform/dos.h"
#include "text/utf8.h"

namespace platform {
namespace {

// The one code point of a UTF-8 text; U+FFFF when it is not exactly one well-formed one.
char32_t SingleCodePoint(std::string_view utf8) {
  if (utf8.empty()) return 0xFFFF;
  const text::Utf8Char c = text::DecodeUtf8At(utf8, 0);
  return c.status == text::Utf8Status::kWhole && c.length == utf8.size() ? c.code_point : 0xFFFF;
}

TEST(Cp437, KnownGlyphs) {
  struct Case {
    int code;
    const char* utf8;
  };
  const std::vector<Case> cases = {
      {0, " "},   {1, "☺"},   {3, "♥"},   {7, "•"},   {15, "☼"},  {16, "►"},       {24, "↑"},
      {25, "↓"},  {26, "→"},  {27, "←"},  {31, "▼"},  {32, " "},  {'A', "A"},      {'~', "~"},
      {127, "⌂"}, {128, "Ç"}, {154, "Ü"}, {158, "₧"}, {159, "ƒ"}, {168, "¿"},      {169, "⌐"},
      {176, "░"}, {177, "▒"}, {178, "▓"}, {179, "│"}, {183, "╖"}, {186, "║"},      {187, "╗"},
      {189, "╜"}, {191, "┐"}, {196, "─"}, {197, "┼"}, {200, "╚"}, {201, "╔"},      {205, "═"},
      {206, "╬"}, {211, "╙"}, {214, "╓"}, {217, "┘"}, {218, "┌"}, {219, "█"},      {220, "▄"},
      {221, "▌"}, {222, "▐"}, {223, "▀"}, {224, "α"}, {225, "ß"}, {227, "π"},      {228, "Σ"},
      {230, "µ"}, {234, "Ω"}, {236, "∞"}, {240, "≡"}, {241, "±"}, {248, "°"},      {249, "∙"},
      {250, "·"}, {251, "√"}, {252, "ⁿ"}, {253, "²"}, {254, "■"}, {255, "\u00A0"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(text::Cp437ToUtf8(static_cast<std::uint8_t>(c.code)), c.utf8) << "code " << c.code;
  }
  EXPECT_EQ(text::Cp437ToUtf8(std::string_view("\xC9\xCD\xBB A\x01\xB2")), "╔═╗ A☺▓");
}

TEST(Cp437, BothDirectionsAgree) {
  std::set<char32_t> seen;
  for (int code = 1; code < 256; ++code) {
    const char32_t cp = SingleCodePoint(text::Cp437ToUtf8(static_cast<std::uint8_t>(code)));
    ASSERT_NE(cp, 0xFFFF) << "code " << code << " is not one UTF-8 character";
    EXPECT_TRUE(seen.insert(cp).second) << "code " << code << " repeats a glyph";
    EXPECT_EQ(text::UnicodeToCp437(cp), code) << "code " << code;
  }
  for (char32_t ascii = 0x20; ascii < 0x7F; ++ascii) EXPECT_EQ(text::UnicodeToCp437(ascii), ascii);
  EXPECT_EQ(text::UnicodeToCp437(U'\0'), ' ');  // an empty terminal cell
  for (char32_t unknown : {U'\u4E00', U'\u20AC', U'\U0001F600', U'\u0001', U'\u00C0'}) {
    EXPECT_EQ(text::UnicodeToCp437(unknown), '?') << static_cast<int>(unknown);
  }
}

// Text art of big text, one string a pixel row, '#' for a set pixel.
std::vector<std::string> Render(std::string_view text) {
  std::vector<std::string> art(8);
  for (char c : text) {
    const Glyph& g = FontGlyph(static_cast<std::uint8_t>(c));
    for (std::size_t row = 0; row < 8; ++row) {
      for (int bit = 7; bit >= 0; --bit) art[row] += (g[row] >> bit) & 1 ? '#' : '.';
    }
  }
  return art;
}

bool Set(const std::vector<std::string>& art, int row, int col) {
  return art[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)] == '#';
}

TEST(Font8x8, ErrorIsLegible) {
  const std::vector<std::string> art = Render("ERROR!");
  std::string shown;
  for (const std::string& row : art) shown += row + "\n";
  SCOPED_TRACE("\n" + shown);

  // Letters stand apart: the rightmost column of every letter and the bottom row are clear.
  for (int letter = 0; letter < 6; ++letter) {
    for (int row = 0; row < 8; ++row) EXPECT_FALSE(Set(art, row, letter * 8 + 7));
  }
  EXPECT_EQ(art[7].find('#'), std::string::npos);

  // E: a full stem, bars at top, middle and bottom, open on the right between them.
  for (int row = 0; row < 7; ++row) EXPECT_TRUE(Set(art, row, 0));
  for (int row : {0, 3, 6}) EXPECT_TRUE(Set(art, row, 4));
  for (int row : {1, 2, 4, 5}) EXPECT_FALSE(Set(art, row, 5));

  // R and O differ from each other and from E; both R glyphs are the same.
  EXPECT_EQ(FontGlyph('R'), FontGlyph('R'));
  EXPECT_NE(FontGlyph('R'), FontGlyph('O'));
  EXPECT_NE(FontGlyph('E'), FontGlyph('R'));
  // O is a closed ring: left and right sides on the middle rows, hollow inside.
  for (int row = 1; row < 6; ++row) {
    EXPECT_TRUE(Set(art, row, 24));
    EXPECT_TRUE(Set(art, row, 30));
    EXPECT_FALSE(Set(art, row, 27));
  }
  // R has a leg on the right at the foot, where E's bar ends and O's ring closes.
  EXPECT_TRUE(Set(art, 6, 8 + 6));
  EXPECT_FALSE(Set(art, 6, 8 + 3));

  // '!': a stroke, one clear row, then the dot.
  const Glyph& bang = FontGlyph('!');
  int last_stroke = -1, gap = -1, dot = -1;
  for (int row = 0; row < 8; ++row) {
    const bool lit = bang[static_cast<std::size_t>(row)] != 0;
    if (lit && gap < 0) last_stroke = row;
    if (!lit && last_stroke >= 0 && gap < 0) gap = row;
    if (lit && gap >= 0 && dot < 0) dot = row;
  }
  EXPECT_GE(last_stroke, 3);
  EXPECT_EQ(dot, gap + 1);
}

TEST(Font8x8, PrintableGlyphsAreDrawn) {
  std::set<Glyph> distinct;
  for (int code = 33; code <= 126; ++code) {
    const Glyph& g = FontGlyph(static_cast<std::uint8_t>(code));
    int pixels = 0;
    for (std::uint8_t row : g) pixels += std::popcount(row);
    EXPECT_GE(pixels, 4) << "'" << static_cast<char>(code) << "' has too few pixels";
    EXPECT_TRUE(distinct.insert(g).second) << "'" << static_cast<char>(code) << "' repeats";
    // Letters and digits leave the rightmost column clear, so big words keep their gaps.
    if (std::isalnum(code)) {
      for (std::uint8_t row : g) EXPECT_EQ(row & 1, 0) << "'" << static_cast<char>(code) << "'";
    }
  }
  EXPECT_EQ(FontGlyph(' '), Glyph{});
  EXPECT_EQ(FontGlyph(0), Glyph{});
  // The full block, the fill of big letters, is solid.
  for (std::uint8_t row : FontGlyph(219)) EXPECT_EQ(row, 0xFF);
}

}  // namespace
}  // namespace platform
