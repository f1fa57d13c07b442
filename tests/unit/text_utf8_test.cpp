// The one UTF-8 decoder and encoder of every layer, and the blanks and letter case of text:
// whole characters of every length, the bytes that are none (alone, broken off, cut short by
// the end), and the round trip of every code point length.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text/ascii.h"
#include "text/utf8.h"

namespace {

using text::Utf8Status;

TEST(TextUtf8, DecodesTheCharacterAtAPlace) {
  struct Case {
    std::string bytes;
    std::size_t pos;
    Utf8Status status;
    char32_t code_point;  // of a whole character
    std::size_t length;
  };
  const std::vector<Case> cases = {
      {"A", 0, Utf8Status::kWhole, U'A', 1},
      {"\x01", 0, Utf8Status::kWhole, 0x01, 1},
      {"x\xC3\xA9", 1, Utf8Status::kWhole, U'\u00E9', 2},
      {"\xE2\x95\x94", 0, Utf8Status::kWhole, U'\u2554', 3},
      {"\xF0\x9F\x98\x80!", 0, Utf8Status::kWhole, U'\U0001F600', 4},
      {"\xC1\x81", 0, Utf8Status::kWhole, U'A', 2},  // overlong: decoded as it is
      {"\x80", 0, Utf8Status::kBroken, 0, 1},        // a continuation byte alone
      {"\xFF\x80", 0, Utf8Status::kBroken, 0, 1},    // no sequence starts with it
      {"\xF8\x80\x80\x80\x80", 0, Utf8Status::kBroken, 0, 1},
      {"\xC3"
       "A",
       0, Utf8Status::kBroken, 0, 1},  // broken off at once
      {"\xE2\x95"
       "A",
       0, Utf8Status::kBroken, 0, 2},                      // the lead and what it had
      {"\xE2\x95\xC3\xA9", 0, Utf8Status::kBroken, 0, 2},  // a new lead breaks it
      {"\xE2\x95", 0, Utf8Status::kCutShort, 0, 2},
      {"a\xF0", 1, Utf8Status::kCutShort, 0, 1},
  };
  for (const Case& c : cases) {
    const text::Utf8Char got = text::DecodeUtf8At(c.bytes, c.pos);
    SCOPED_TRACE(testing::PrintToString(c.bytes) + " at " + std::to_string(c.pos));
    EXPECT_EQ(got.status, c.status);
    EXPECT_EQ(got.length, c.length);
    if (c.status == Utf8Status::kWhole) {
      EXPECT_EQ(got.code_point, c.code_point);
    }
  }
}

TEST(TextUtf8, EveryLengthEncodesAndDecodesBack) {
  for (char32_t code_point : {U'\0', U'~', U'\u0080', U'\u07FF', U'\u0800', U'\u2302', U'\uFFFD',
                              U'\U00010000', U'\U0010FFFF'}) {
    const std::string bytes = text::Utf8Of(code_point);
    const text::Utf8Char back = text::DecodeUtf8At(bytes, 0);
    EXPECT_EQ(back.status, Utf8Status::kWhole) << static_cast<unsigned>(code_point);
    EXPECT_EQ(back.code_point, code_point);
    EXPECT_EQ(back.length, bytes.size());
    EXPECT_EQ(text::Utf8Width(bytes + "ab" + bytes), 4u);
  }
  EXPECT_EQ(text::Utf8Of(U'\u00E9'), "\xC3\xA9");
  EXPECT_EQ(text::Utf8Of(U'\U0001F600'), "\xF0\x9F\x98\x80");
}

TEST(TextAscii, OnlyBlanksAreTrimmedAndOnlyAsciiLettersChangeCase) {
  EXPECT_EQ(text::Trim("  John Smith \t "), "John Smith \t");
  EXPECT_EQ(text::TrimLeft("  a "), "a ");
  EXPECT_EQ(text::TrimRight("  a "), "  a");
  EXPECT_EQ(text::Trim("   "), "");
  EXPECT_EQ(text::UpperCase("the Tester \x82\x84 z{"), "THE TESTER \x82\x84 Z{");
  EXPECT_EQ(text::LowerCase("THE Tester \x90\x8E @Z"), "the tester \x90\x8E @z");
}

}  // namespace
