// The game's fixed pictures and texts. The pictures are drawn below with the characters they
// show and turned into CP437 bytes once, on first use (see Cp437Art in art.h).
#include "game/lifting1/art.h"

#include <stdexcept>

#include "text/utf8.h"

namespace game {

namespace {

// The drawing characters and their CP437 codes.
struct ArtCharacter {
  char32_t code_point;
  unsigned char cp437;
};
constexpr ArtCharacter kArtCharacters[] = {
    {U'─', 196}, {U'│', 179}, {U'║', 186}, {U'╓', 214}, {U'╖', 183}, {U'╙', 211},
    {U'╜', 189}, {U'╥', 210}, {U'╨', 208}, {U'╟', 199}, {U'╢', 182}, {U'┌', 218},
    {U'┐', 191}, {U'└', 192}, {U'┘', 217}, {U'█', 219}, {U'░', 176}, {U'▒', 177},
};

// Decodes the UTF-8 character at `pos` and moves `pos` past it; a drawing holds whole
// characters only.
char32_t DecodeUtf8(std::string_view drawing, std::size_t& pos) {
  const text::Utf8Char c = text::DecodeUtf8At(drawing, pos);
  if (c.status == text::Utf8Status::kCutShort) {
    throw std::invalid_argument("drawing ends inside a character");
  }
  if (c.status == text::Utf8Status::kBroken) {
    throw std::invalid_argument(c.length == 1 ? "drawing holds a byte that is no drawing character"
                                              : "broken UTF-8 in drawing");
  }
  pos += c.length;
  return c.code_point;
}

std::string Framed(std::string_view text) {
  const std::size_t inner = kTitleFrameWidth - 4;
  const std::size_t left = (inner - text.size()) / 2;
  return Cp437Art("░░") + std::string(left, ' ') + std::string(text) +
         std::string(inner - left - text.size(), ' ') + Cp437Art("░░");
}

}  // namespace

std::string Cp437Art(std::string_view drawing) {
  std::string bytes;
  bytes.reserve(drawing.size());
  std::size_t pos = 0;
  while (pos < drawing.size()) {
    const auto ch = static_cast<unsigned char>(drawing[pos]);
    if (ch < 0x80) {
      if (ch < 0x20 || ch == 0x7F) throw std::invalid_argument("control character in drawing");
      bytes.push_back(static_cast<char>(ch));
      ++pos;
      continue;
    }
    const char32_t code_point = DecodeUtf8(drawing, pos);
    bool found = false;
    for (const ArtCharacter& entry : kArtCharacters) {
      if (entry.code_point == code_point) {
        bytes.push_back(static_cast<char>(entry.cp437));
        found = true;
        break;
      }
    }
    if (!found) throw std::invalid_argument("drawing uses a character outside the art table");
  }
  return bytes;
}

std::vector<std::string> Cp437ArtLines(std::initializer_list<std::string_view> drawing) {
  std::vector<std::string> lines;
  lines.reserve(drawing.size());
  for (std::string_view line : drawing) lines.push_back(Cp437Art(line));
  return lines;
}

// BRT seven rows high in full blocks, each stroke shaded at its left, over a shadow row.
const std::vector<std::string>& TitleLogo() {
  static const std::vector<std::string> lines = Cp437ArtLines({
      " █████████      █████████     ████████████",
      "▒██     ░██    ▒██     ░██        ▒██     ",
      "▒██     ░██    ▒██     ░██        ▒██     ",
      "▒██     ░██    ▒██     ░██        ▒██     ",
      "▒█████████     ▒█████████         ▒██     ",
      "▒██      ░██   ▒██    ░██         ▒██     ",
      "▒██████████    ▒██     ░██        ▒██     ",
      "░░░░░░░░░░░    ░░░     ░░░        ░░░    ",
  });
  return lines;
}

const std::string& TitleFrameSide() {
  static const std::string line = Framed("");
  return line;
}

const std::string& TitleFrameRule() {
  static const std::string line =
      Cp437Art("░░") + std::string(kTitleFrameWidth - 4, '\xC4') + Cp437Art("░░");
  return line;
}

const std::string& TitleFrameSolid() {
  static const std::string line(kTitleFrameWidth, '\xB0');
  return line;
}

const std::vector<std::string>& TitleCredits() {
  static const std::vector<std::string> lines = {
      Framed("BRAWLTON v1.0"),
      Framed("A BBS door game of professional wrestling"),
      Framed("Written by the Brawlton developers"),
      Framed("Copyright (C) 2026"),
  };
  return lines;
}

// The belt's plate with the strap on its 4th and 8th lines, BRT, HEAVYWEIGHT and CHAMP in
// three-row letters, and the stand of the trophy under the divider.
const std::vector<std::string>& ChampionBelt() {
  static const std::vector<std::string> lines = Cp437ArtLines({
      "        ╓────────────────────────────────────────────────────────────╖        ",
      "        ║                ╓────╖    ╓─────╖   ───╥───                 ║        ",
      "        ║                ╟────╨╖   ╟───╥─╜      ║                    ║        ",
      "────────╢                ╙─────╜   ╨   ╙──      ╨                    ╟────────",
      "        ║ ╥  ╥ ╓─── ╓──╖ ╥   ╥ ╥   ╥ ╥ ╥ ╥ ╓─── ─╥─ ╓─── ╥  ╥ ──╥──  ║        ",
      "() ()   ║ ╟──╢ ╟──  ╟──╢ ╙╖ ╓╜ ╙─╥─╜ ║ ║ ║ ╟──   ║  ║ ─╖ ╟──╢   ║    ║     ───",
      "        ║ ╨  ╨ ╙─── ╨  ╨  ╙─╜    ╨   ╙─╨─╜ ╙─── ─╨─ ╙──╜ ╨  ╨   ╨    ║        ",
      "────────╢          ╓─────  ╥    ╥  ╓────╖  ╓──╥──╖  ╓────╖           ╟────────",
      "        ║          ║       ╟────╢  ╟────╢  ║  ║  ║  ╟────╜           ║        ",
      "        ║          ╙─────  ╨    ╨  ╨    ╨  ╨  ╨  ╨  ╨                ║        ",
      "        ║────────────────────────────────────────────────────────────║        ",
      "        ║                             /\\                             ║        ",
      "        ║                            /  \\                            ║        ",
      "        ║                           /    \\                           ║        ",
      "        ║                          /      \\                          ║        ",
      "        ║                         /        \\                         ║        ",
      "        ║                        /          \\                        ║        ",
  });
  return lines;
}

const std::vector<std::string>& WinArt() {
  static const std::vector<std::string> lines = Cp437ArtLines({
      "                                                                    ┌─┐",
      "╥       ╥  ╓──────╖  ╥      ╥     ╥         ╥  ╓──────╖  ╓╖     ╥   │ │",
      "╙╖     ╓╜  ║      ║  ║      ║     ║         ║  ║      ║  ║╙─╖   ║   │ │",
      " ╙──╥──╜   ║      ║  ║      ║     ║   ╓─╖   ║  ║      ║  ║  ╙╖  ║   └─┘",
      "    ║      ║      ║  ║      ║     ║  ╓╜ ╙╖  ║  ║      ║  ║   ╙─╖║   ┌─┐",
      "    ╨      ╙──────╜  ╙──────╜     ╙──╜   ╙──╜  ╙──────╜  ╨     ╙╜   └─┘",
  });
  return lines;
}

const std::vector<std::string>& LoseArt() {
  static const std::vector<std::string> lines = Cp437ArtLines({
      "                                                                      ┌─┐",
      "                                                                      │ │",
      "╥     ╥  ╓──────╖  ╥      ╥     ╥        ╓──────╖  ╓─────╖  ───╥───   │ │",
      "╙╖   ╓╜  ║      ║  ║      ║     ║        ║      ║  ║     ╨     ║      │ │",
      " ╙─╥─╜   ║      ║  ║      ║     ║        ║      ║  ╙─────╖     ║      └─┘",
      "   ║     ║      ║  ║      ║     ║        ║      ║  ╥     ║     ║      ┌─┐",
      "   ╨     ╙──────╜  ╙──────╜     ╙──────  ╙──────╜  ╙─────╜     ╨      └─┘",
  });
  return lines;
}

const std::array<StrengthSet, 3>& StrengthSets() {
  static const std::array<StrengthSet, 3> sets = {{
      {"Snappy Dresser", "Good Dishwasher", "Makes Excellent Paper Airplanes"},
      {"Can Sleep Standing Up", "Can Run Faster Than Most Opponents", "Can be Pinned Very Quickly"},
      {"Swan Dive When Thrown out of the Ring", "Hard Head", "Great Timekeeper"},
  }};
  return sets;
}

const std::array<LinePair, 5>& CheerLines() {
  static const std::array<LinePair, 5> pairs = {{
      {"You are soooooo good!", "Go see if you are the champ!"},
      {"You got the best of him!", "You are such an animal!"},
      {"Great!!!  Keep that up and maybe you'll be...", "BRT Heavyweight Champion!!"},
      {"Wow, what a wrestler!", "Wonder if there's anyone you can't beat in here?"},
      {"I can see you're going to be a tough one to beat!!", "What's your secret?"},
  }};
  return pairs;
}

const std::array<LinePair, 5>& JeerLines() {
  static const std::array<LinePair, 5> pairs = {{
      {"Oh well, better luck next time, ha ha ha!",
       "Maybe eating breakfast would help?  Ha ha ha ha...."},
      {"He got the best of you this time!",
       "Train, say your prayers, and take your vitamins, and you'll win some day!"},
      {"I guess you'll be getting this screen a lot!!!", "Ha ha ha ha ha ha ha!!"},
      {"Well, that's no way to become champion!",
       "Maybe you need some theme music as you walk to the ring?"},
      {"Oh well, if at first you don't succeed...", "Give Up! Ha ha ha!!"},
  }};
  return pairs;
}

const std::array<std::string, 7>& HoldsMenuLines() {
  static const std::array<std::string, 7> lines = {
      "<1> Atomic Knee Drop  <8> Figure 4 Leg Lock  <15> Shove Head into Turnbuckle",
      "<2> Super Slam        <9> Rake the Eyes      <16> Throw Him out of the ring",
      "<3> Sleeper Hold      <10> Rake the Back     <17> Hit Opponent with a Chair",
      "<4> Clothes Line      <11> Pile Driver       <18> Full Nelson",
      "<5> Drop Kick         <12> Splash            <19> Head Butt",
      "<6> Head Lock         <13> Flying Elbow      <20> Chop",
      "<7> Camel Clutch      <14> Kick Leg          <21> Ram Head into Ring Post",
  };
  return lines;
}

}  // namespace game
