// The console key decoder: the byte sequences terminals send for keys, ESC told from a sequence
// by its time-out, sequences split across reads, and unknown sequences swallowed whole.
#include "platform/real/key_decoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace platform::real {
namespace {

using Keys = std::vector<PcKey>;

constexpr PcKey Char(std::uint8_t code) { return PcKey{code, 0, 0}; }
constexpr PcKey Ext(std::uint8_t scan_code) { return PcKey{0, scan_code, 0}; }
constexpr PcKey AltX{0, 45, 8};
constexpr PcKey AltN{0, 49, 8};

// Everything the decoder gives for `bytes` all arriving at time 0, asked long after.
Keys Decode(const std::string& bytes) {
  KeyDecoder decoder;
  for (char byte : bytes) decoder.Feed(static_cast<std::uint8_t>(byte), 0.0);
  Keys keys;
  while (std::optional<PcKey> key = decoder.Poll(10.0)) keys.push_back(*key);
  return keys;
}

std::string Describe(const PcKey& key) {
  return "{" + std::to_string(key.code) + "," + std::to_string(key.scan) + "," +
         std::to_string(key.shift) + "}";
}

struct Case {
  const char* name;
  std::string bytes;
  Keys keys;
};

TEST(KeyDecoder, DecodesTheSequencesTerminalsSend) {
  const std::vector<Case> cases = {
      {"printable", "aZ 9~", {Char('a'), Char('Z'), Char(' '), Char('9'), Char('~')}},
      {"CR is ENTER", "\r", {Char(13)}},
      {"LF is ENTER", "\n", {Char(13)}},
      {"CR LF is one ENTER", "\r\nx", {Char(13), Char('x')}},
      {"two CRs are two ENTERs", "\r\r", {Char(13), Char(13)}},
      {"two LFs are two ENTERs", "\n\n", {Char(13), Char(13)}},
      {"DEL is backspace", "\x7f", {Char(8)}},
      {"BS is backspace", "\b", {Char(8)}},
      {"Tab and Ctrl keys as the PC", "\t\x01", {Char(9), Char(1)}},
      {"NUL and UTF-8 give nothing", std::string("\0\xc3\xa9", 3), {}},
      {"up", "\x1b[A", {Ext(72)}},
      {"down", "\x1b[B", {Ext(80)}},
      {"right", "\x1b[C", {Ext(77)}},
      {"left", "\x1b[D", {Ext(75)}},
      {"application arrows", "\x1bOA\x1bOB\x1bOC\x1bOD", {Ext(72), Ext(80), Ext(77), Ext(75)}},
      {"home forms", "\x1b[H\x1b[1~\x1b[7~\x1bOH", {Ext(71), Ext(71), Ext(71), Ext(71)}},
      {"F1-F4 SS3", "\x1bOP\x1bOQ\x1bOR\x1bOS", {Ext(59), Ext(60), Ext(61), Ext(62)}},
      {"F1-F4 tilde", "\x1b[11~\x1b[12~\x1b[13~\x1b[14~", {Ext(59), Ext(60), Ext(61), Ext(62)}},
      {"F1-F5 Linux console",
       "\x1b[[A\x1b[[B\x1b[[C\x1b[[D\x1b[[E",
       {Ext(59), Ext(60), Ext(61), Ext(62), Ext(63)}},
      {"F5-F10",
       "\x1b[15~\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~",
       {Ext(63), Ext(64), Ext(65), Ext(66), Ext(67), Ext(68)}},
      {"Alt-X forms", "\x1bx\x1bX\xf8", {AltX, AltX, AltX}},
      {"Alt-N forms", "\x1bn\x1bN\xee", {AltN, AltN, AltN}},
      {"modifier forms give the plain key",
       "\x1b[1;5A\x1b[15;2~\x1b[1;2P\x1bO5Q",
       {Ext(72), Ext(63), Ext(59), Ext(60)}},
      {"keys of no use are swallowed", "\x1b[2~\x1b[3~\x1b[24~\x1b[Z\x1b[F\x1b[[Z", {}},
      {"other Alt keys are swallowed",
       "\x1b"
       "a\x1b\r",
       {}},
      {"reports and private forms are swallowed", "\x1b[?1;2c\x1b[12;40R\x1b[>0;1 q", {}},
      {"text around a sequence", "a\x1b[Ab", {Char('a'), Ext(72), Char('b')}},
      {"ESC ESC: the first stands alone", "\x1b\x1b[B", {Char(27), Ext(80)}},
      {"an ESC inside a sequence starts the next", "\x1b[1\x1b[B", {Ext(80)}},
      {"an overlong sequence is swallowed whole",
       "\x1b[" + std::string(200, '1') + "~x",
       {Char('x')}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Decode(c.bytes), c.keys) << c.name;
  }
}

TEST(KeyDecoder, EscAloneIsAKeyOnlyAfterItsTimeOut) {
  KeyDecoder decoder;
  EXPECT_EQ(decoder.Deadline(), kNever);
  decoder.Feed(27, 5.0);
  EXPECT_FALSE(decoder.Poll(5.0 + KeyDecoder::kEscSeconds / 2));
  EXPECT_DOUBLE_EQ(decoder.Deadline(), 5.0 + KeyDecoder::kEscSeconds);
  decoder.Settle(decoder.Deadline());
  EXPECT_TRUE(decoder.Ready());
  EXPECT_EQ(decoder.Poll(decoder.Deadline()), Char(27));
  EXPECT_EQ(decoder.Deadline(), kNever);
}

TEST(KeyDecoder, BytesAfterTheTimeOutAreTypedText) {
  KeyDecoder decoder;
  decoder.Feed(27, 0.0);
  decoder.Feed('[', 0.1);
  decoder.Feed('A', 0.1);
  Keys keys;
  while (std::optional<PcKey> key = decoder.Poll(0.1)) keys.push_back(*key);
  EXPECT_EQ(keys, (Keys{Char(27), Char('['), Char('A')}));
}

TEST(KeyDecoder, SequenceSplitAcrossReadsIsOneKey) {
  KeyDecoder decoder;
  decoder.Feed(27, 0.0);
  decoder.Feed('[', 0.01);
  EXPECT_FALSE(decoder.Poll(0.02));
  decoder.Feed('1', 0.2);  // past the ESC time-out, but the sequence has begun
  decoder.Feed('5', 0.3);
  EXPECT_FALSE(decoder.Poll(0.3));
  decoder.Feed('~', 0.4);
  EXPECT_EQ(decoder.Poll(0.4), Ext(63));
  EXPECT_FALSE(decoder.Poll(0.4));
}

TEST(KeyDecoder, StalledSequenceIsDroppedAndTheNextByteIsAKey) {
  KeyDecoder decoder;
  decoder.Feed(27, 0.0);
  decoder.Feed('[', 0.0);
  decoder.Feed('1', 0.0);
  EXPECT_DOUBLE_EQ(decoder.Deadline(), KeyDecoder::kSequenceSeconds);
  EXPECT_FALSE(decoder.Poll(KeyDecoder::kSequenceSeconds));
  EXPECT_EQ(decoder.Deadline(), kNever);
  decoder.Feed('~', 1.0);
  EXPECT_EQ(decoder.Poll(1.0), Char('~'));
}

TEST(KeyDecoder, StateStaysBoundedAndKeysStayValidOnAnyInput) {
  std::mt19937 random(1234);
  std::uniform_int_distribution<int> byte(0, 255);
  std::uniform_int_distribution<int> pick(0, 15);
  const std::string alphabet = "\x1b[O;0123456789~ABCDHPQRS[xnXN\r\n";
  KeyDecoder decoder;
  double now = 0;
  for (int i = 0; i < 200000; ++i) {
    int value = pick(random) < 8
                    ? alphabet[static_cast<std::size_t>(byte(random)) % alphabet.size()]
                    : byte(random);
    decoder.Feed(static_cast<std::uint8_t>(value), now);
    now += pick(random) == 0 ? 0.05 : 0.0;
    if (pick(random) == 0) continue;  // a reader that falls behind
    while (std::optional<PcKey> key = decoder.Poll(now)) {
      if (key->code != 0) {
        ASSERT_EQ(key->scan, 0);
        ASSERT_EQ(key->shift, 0);
      } else {
        const std::vector<int> scans = {59, 60, 61, 62, 63, 64, 65, 66, 67, 68, 71, 72, 75, 77, 80};
        bool known = std::find(scans.begin(), scans.end(), key->scan) != scans.end();
        bool alt = (key->scan == 45 || key->scan == 49) && key->shift == 8;
        ASSERT_TRUE((known && key->shift == 0) || alt) << Describe(*key);
      }
    }
  }
  // However far the reader fell behind, at most the queue's capacity waits.
  for (int i = 0; i < 1000; ++i) decoder.Feed('a', now);
  std::size_t waiting = 0;
  while (decoder.Poll(now)) ++waiting;
  EXPECT_LE(waiting, KeyDecoder::kMaxQueued);
}

}  // namespace
}  // namespace platform::real
