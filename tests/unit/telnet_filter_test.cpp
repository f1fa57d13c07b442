// The telnet filter fed bytes as a client sends them: commands, negotiations and
// subnegotiations taken out (the client's offers refused, nothing asked of it), the two ENTER
// sequences made one CR, 255 doubled on the way out.
#include "platform/real/telnet_filter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using platform::real::TelnetFilter;

// IAC and the commands and options the cases use, as bytes.
constexpr char kIac = '\xFF';
const std::string kWillEcho = "\xFF\xFB\x01";
const std::string kDoSga = "\xFF\xFD\x03";
const std::string kDoEcho = "\xFF\xFD\x01";
const std::string kWillNaws = "\xFF\xFB\x1F";
const std::string kWontEcho = "\xFF\xFC\x01";
const std::string kDontEcho = "\xFF\xFE\x01";
const std::string kWontSga = "\xFF\xFC\x03";
const std::string kDontNaws = "\xFF\xFE\x1F";
const std::string kNop = "\xFF\xF1";
const std::string kAreYouThere = "\xFF\xF6";
const std::string kTtypeIsXterm = std::string("\xFF\xFA\x18\x00xterm\xFF\xF0", 11);
const std::string kNaws80x24 = std::string("\xFF\xFA\x1F\x00\x50\x00\x18\xFF\xF0", 9);
// A terminal-type subnegotiation far longer than the filter keeps (about 16 KiB), its body
// with a doubled 255 in it; the end, IAC SE, comes after.
const std::string kOverlongTtype =
    std::string("\xFF\xFA\x18\x00", 4) + std::string(20000, 'Q') + "\xFF\xFF" + "QQ";
const std::string kSubnegotiationEnd = "\xFF\xF0";

struct Decoded {
  std::string data;
  std::string reply;
};

// Every piece given to one filter in turn, as separate reads of the socket.
Decoded DecodePieces(const std::vector<std::string>& pieces) {
  TelnetFilter filter;
  Decoded out;
  for (const std::string& piece : pieces) filter.Decode(piece, out.data, out.reply);
  return out;
}

TEST(TelnetFilter, CommandsAndNegotiationNeverReachTheDoor) {
  struct Case {
    const char* what;
    std::vector<std::string> pieces;
    std::string data;
    std::string reply;
  };
  const Case cases[] = {
      {"an offer and a request, refused", {kWillEcho + "Y" + kDoSga}, "Y", kDontEcho + kWontSga},
      {"subnegotiations", {"a" + kTtypeIsXterm + "b" + kNaws80x24 + "c"}, "abc", ""},
      {"commands without options", {kNop + "x" + kAreYouThere}, "x", ""},
      {"refusals of what the door never enabled", {kWontEcho + kDontEcho + "z"}, "z", ""},
      {"each offer gets its refusal", {kWillNaws + kWillNaws}, "", kDontNaws + kDontNaws},
      {"a negotiation cut between reads",
       {"1\xFF", "\xFB",
        "\x01"
        "2"},
       "12",
       kDontEcho},
      {"a subnegotiation cut between reads",
       {kTtypeIsXterm.substr(0, 5), kTtypeIsXterm.substr(5) + "q"},
       "q",
       ""},
      {"a doubled 255 is one data byte",
       {std::string("a") + kIac + kIac + "b"},
       "a\xFF"
       "b",
       ""},
      {"a request to echo is refused too", {kDoEcho}, "", kWontEcho},
      {"a subnegotiation longer than the filter keeps is dropped whole",
       {"a" + kOverlongTtype + kSubnegotiationEnd + "b"},
       "ab",
       ""},
      {"an overlong subnegotiation cut between reads, then a negotiation",
       {"a" + kOverlongTtype.substr(0, 17000), kOverlongTtype.substr(17000),
        kSubnegotiationEnd + kWillEcho + "b"},
       "ab",
       kDontEcho},
  };
  for (const Case& c : cases) {
    Decoded got = DecodePieces(c.pieces);
    EXPECT_EQ(got.data, c.data) << c.what;
    EXPECT_EQ(got.reply, c.reply) << c.what;
  }
}

TEST(TelnetFilter, EnterFromEveryClientIsOneCarriageReturn) {
  struct Case {
    const char* what;
    std::vector<std::string> pieces;
    std::string data;
  };
  const Case cases[] = {
      {"CR NUL", {std::string("Y\r\0", 3)}, "Y\r"},
      {"CR LF", {"Y\r\n"}, "Y\r"},
      {"CR alone", {"Y\r"}, "Y\r"},
      {"CR NUL split between reads", {"Y\r", std::string("\0N", 2)}, "Y\rN"},
      {"CR LF split between reads", {"Y\r", "\nN"}, "Y\rN"},
      {"two ENTERs", {"\r\n\r\n"}, "\r\r"},
      {"CR NUL then CR LF", {std::string("\r\0\r\n", 4)}, "\r\r"},
      {"LF alone stays", {"a\nb"}, "a\nb"},
      {"NUL not after CR stays", {std::string("a\0", 2)}, std::string("a\0", 2)},
      {"a command between CR and LF", {"\r" + kNop + "\n"}, "\r"},
      {"LF LF after CR: only the first belongs to it", {"\r\n\n"}, "\r\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DecodePieces(c.pieces).data, c.data) << c.what;
  }
}

TEST(TelnetFilter, OutgoingBytesChangeOnlyBy255Doubled) {
  TelnetFilter filter;
  struct Case {
    std::string data;
    std::string wire;
  };
  const Case cases[] = {
      {"Hello\r\n", "Hello\r\n"},
      {"\x1b[1;37;40m\r", "\x1b[1;37;40m\r"},  // a bare CR goes out as it is
      {"\xFF", "\xFF\xFF"},
      {"a\xFF\xFF"
       "b\xFF",
       "a\xFF\xFF\xFF\xFF"
       "b\xFF\xFF"},
      {std::string("\0\xDB\xB0", 3), std::string("\0\xDB\xB0", 3)},  // CP437 art untouched
      {"", ""},
  };
  for (const Case& c : cases) {
    std::string wire;
    filter.Encode(c.data, wire);
    EXPECT_EQ(wire, c.wire);
  }
}

}  // namespace
