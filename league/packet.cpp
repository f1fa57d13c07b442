// The score packet's and the league table's writers and their strict readers.
#include "league/packet.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <set>

namespace league {
namespace {

// Writes and strictly reads two signed text files, a board's scores and the league table. On the
// way out an encoder makes the body and SignedFile adds the signature line; on the way in Decoded
// has SplitSigned cut that line off, and a Lines reader walks the body in the order the encoder
// wrote it. A Fault thrown while reading becomes a returned value in Decoded. Decoding does not
// check the signature against a key: SignedBy does, in a call of its own. Encoder and decoder must
// change together.
constexpr std::string_view kScoresHead = "BRAWLTON LEAGUE SCORES 1";
constexpr std::string_view kTableHead = "BRAWLTON LEAGUE TABLE 1";
constexpr std::string_view kSignatureKey = "signature ";
constexpr std::size_t kSignatureLine = kSignatureLineBytes;
// 10 bytes of key, 128 hex digits and the line break make 139; SplitSigned cuts by this fixed
// length.
static_assert(kSignatureLine == kSignatureKey.size() + 2 * sizeof(Signature) + 1);

void Line(std::string& out, std::string_view key, std::uint64_t value) {
  out += key;
  out += ' ';
  out += std::to_string(value);
  out += '\n';
}

// Reads the lines of a signed body one by one; every read that fails throws Fault.
class Lines {
 public:
  explicit Lines(std::string_view body) : rest_(body) {}

  // A line needs its line break, so a body cut off in mid-line is refused. number_ rises once the
  // line is found, so later messages name the line just read.
  std::string_view Next(std::string_view what) {
    std::size_t end = rest_.find('\n');
    if (end == std::string_view::npos) throw Fault{"ends before " + std::string(what)};
    std::string_view line = rest_.substr(0, end);
    rest_.remove_prefix(end + 1);
    ++number_;
    return line;
  }
  void Expect(std::string_view text) {
    if (Next(text) != text)
      throw Fault{"line " + std::to_string(number_) + " is not \"" + std::string(text) + "\""};
  }
  // The value of a "key value" line.
  std::string_view Value(std::string_view key) {
    std::string_view line = Next("the " + std::string(key) + " line");
    // The character after the key is tested so that "season" does not accept a "season-began"
    // line; the length test before it makes sure that character exists.
    if (!line.starts_with(key) || line.size() <= key.size() || line[key.size()] != ' ') {
      throw Fault{"line " + std::to_string(number_) + " is not the " + std::string(key) + " line"};
    }
    return line.substr(key.size() + 1);
  }
  std::uint64_t Number(std::string_view key, std::uint64_t high) {
    return ToNumber(Value(key), key, high);
  }
  std::uint64_t ToNumber(std::string_view text, std::string_view what, std::uint64_t high) const {
    std::uint64_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // A number has one spelling: "0" passes, "07" does not. Signs, trailing characters and values
    // too big for 64 bits fail too.
    if (text.empty() || error != std::errc() || end != text.data() + text.size() ||
        (text.size() > 1 && text[0] == '0') || value > high) {
      throw Fault{"line " + std::to_string(number_) + ": " + std::string(what) +
                  " is not a number from 0 to " + std::to_string(high)};
    }
    return value;
  }
  // The TAB-divided fields of the next line, exactly `count` of them (at most four).
  std::array<std::string_view, 4> Fields(std::string_view what, std::size_t count) {
    std::string_view line = Next(what);
    std::array<std::string_view, 4> fields{};
    std::size_t found = 0;
    // Goes on to the last TAB even past four fields, so a line with too many is refused rather
    // than cut short. `found` ends as the number of TABs: 2 of them make 3 fields, empty ones
    // included.
    for (std::size_t start = 0;; ++found) {
      std::size_t tab = line.find('\t', start);
      if (found < fields.size()) {
        fields[found] = line.substr(start, tab == std::string_view::npos ? tab : tab - start);
      }
      if (tab == std::string_view::npos) break;
      start = tab + 1;
    }
    if (found + 1 != count) {
      throw Fault{"line " + std::to_string(number_) + " does not have the " +
                  std::to_string(count) + " fields of " + std::string(what)};
    }
    return fields;
  }
  std::string Tag(std::string_view text) const {
    if (!IsTag(text)) throw Fault{"line " + std::to_string(number_) + ": not a board tag"};
    return std::string(text);
  }
  std::string Name(std::string_view text, bool may_be_empty) const {
    if (!NameSound(text, may_be_empty)) {
      throw Fault{"line " + std::to_string(number_) + ": " + NameFault(text, may_be_empty)};
    }
    return std::string(text);
  }
  int Score(std::string_view text) const {
    auto score = static_cast<int>(ToNumber(text, "the score", kMaxScore));
    if (score == 0) throw Fault{"line " + std::to_string(number_) + ": a score of 0"};
    return score;
  }
  // Called after the counted lines: a body with more wrestlers than its count fails here, one with
  // fewer has already failed in Next.
  void End() const {
    if (!rest_.empty()) throw Fault{"has more lines after line " + std::to_string(number_)};
  }

 private:
  std::string_view rest_;
  std::size_t number_ = 0;
};

void AppendWrestler(std::string& out, const Wrestler& wrestler, bool with_board) {
  out += wrestler.name;
  out += '\t';
  out += wrestler.nickname;
  if (with_board) {
    out += '\t';
    out += wrestler.board;
  }
  out += '\t';
  out += std::to_string(wrestler.score);
  out += '\n';
}

template <typename Read>
auto Decoded(std::string_view file, Read read) -> std::variant<decltype(read(file)), Fault> {
  auto parts = SplitSigned(file);
  // Size and signature line are judged before `read` runs, so it sees the body alone.
  if (auto* fault = std::get_if<Fault>(&parts)) return *fault;
  try {
    return read(std::get<SignedParts>(parts).body);
  } catch (const Fault& fault) {
    return fault;
  }
}

}  // namespace

// Tags stand before the colon of a key line and between blanks or TABs elsewhere, so allowing any
// of those characters would break the readers of such lines.
bool IsTag(std::string_view text) {
  if (text.empty() || text.size() > kMaxTagLength) return false;
  for (char c : text) {
    if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
  }
  return true;
}

bool NameSound(std::string_view name, bool may_be_empty) {
  if (name.empty()) return may_be_empty;
  if (name.size() > kMaxNameBytes || name.front() == ' ' || name.back() == ' ') return false;
  for (char c : name) {
    // TAB and line break fall under this, and they divide fields and lines. The cast lets bytes
    // from 128 up pass where char is signed.
    if (static_cast<unsigned char>(c) < 32 || c == 127) return false;
  }
  return true;
}

// Must find a fault exactly where NameSound says no, since Lines::Name asks that first and takes
// the reason from here. A name with several faults gets the first in the order length, control
// byte, blanks.
std::string NameFault(std::string_view name, bool may_be_empty) {
  if (name.empty()) return may_be_empty ? "" : "an empty name";
  if (name.size() > kMaxNameBytes) {
    return "a name of " + std::to_string(name.size()) + " bytes (at most " +
           std::to_string(kMaxNameBytes) + ")";
  }
  for (char c : name) {
    if (static_cast<unsigned char>(c) < 32 || c == 127) return "a name with a control byte";
  }
  if (name.front() == ' ' || name.back() == ' ') return "a name with blanks around it";
  return "";
}

// Writes what it is given unchecked; a bad name, a score of 0 or a repeated wrestler shows when
// DecodeScores refuses the file.
std::string EncodeScores(const ScorePacket& packet) {
  std::string out(kScoresHead);
  out += "\nboard " + packet.board + "\n";
  Line(out, "sequence", packet.sequence);
  Line(out, "time", static_cast<std::uint64_t>(packet.time));
  Line(out, "wrestlers", packet.wrestlers.size());
  for (const Wrestler& wrestler : packet.wrestlers) AppendWrestler(out, wrestler, false);
  return out;
}

std::string EncodeTable(const LeagueTable& table) {
  std::string out(kTableHead);
  out += "\nleague " + table.league + "\n";
  Line(out, "season", table.season);
  Line(out, "season-began", static_cast<std::uint64_t>(table.season_began));
  Line(out, "sequence", table.sequence);
  Line(out, "time", static_cast<std::uint64_t>(table.time));
  // The boards go before the wrestlers because DecodeTable checks each wrestler's tag against the
  // boards already read.
  Line(out, "boards", table.boards.size());
  for (const TableBoard& board : table.boards) {
    out += board.tag + "\t" + std::to_string(board.sequence) + "\t" +
           std::to_string(board.received) + "\n";
  }
  Line(out, "wrestlers", table.wrestlers.size());
  for (const Wrestler& wrestler : table.wrestlers) AppendWrestler(out, wrestler, true);
  return out;
}

std::string SignedFile(std::string body, const SecretKey& key) {
  // Signed before the line is added, so the signature covers the body alone, the same bytes
  // SplitSigned gives back. The body must end in a line break, or SplitSigned refuses the file.
  Signature signature = Sign(body, key);
  body += kSignatureKey;
  body += Hex(signature);
  body += '\n';
  return body;
}

std::variant<SignedParts, Fault> SplitSigned(std::string_view file) {
  if (file.size() > kMaxFileBytes) {
    return Fault{"is " + std::to_string(file.size()) + " bytes (at most " +
                 std::to_string(kMaxFileBytes) + ")"};
  }
  // Without this test the subtraction below would wrap round for a short file.
  if (file.size() < kSignatureLine) return Fault{"is too short to be signed"};
  // Of 500 bytes the last 139 are the signature line and the first 361 the body. The body stays a
  // view into `file`, which must outlive the result.
  std::string_view last = file.substr(file.size() - kSignatureLine);
  std::string_view body = file.substr(0, file.size() - kSignatureLine);
  if (!last.starts_with(kSignatureKey) || last.back() != '\n' ||
      (!body.empty() && body.back() != '\n')) {
    return Fault{"does not end in a signature line"};
  }
  std::string_view digits = last.substr(kSignatureKey.size(), 2 * sizeof(Signature));
  // FromHex would take upper case as well; refusing it here leaves a signature just one text form.
  for (char c : digits) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) {
      return Fault{"does not end in a signature line"};
    }
  }
  auto signature = FromHex<sizeof(Signature)>(digits);
  if (!signature) return Fault{"does not end in a signature line"};
  return SignedParts{body, *signature};
}

std::variant<ScorePacket, Fault> DecodeScores(std::string_view file) {
  return Decoded(file, [](std::string_view body) {
    Lines lines(body);
    ScorePacket packet;
    lines.Expect(kScoresHead);
    packet.board = lines.Tag(lines.Value("board"));
    packet.sequence = lines.Number("sequence", kMaxNumber);
    packet.time = static_cast<std::int64_t>(lines.Number("time", kMaxNumber));
    // The count is held to its limit before the two reserves below use it.
    std::size_t count = lines.Number("wrestlers", kMaxPacketWrestlers);
    std::vector<std::string_view> names;
    names.reserve(count);
    packet.wrestlers.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
      auto fields = lines.Fields("a wrestler (name, nickname, score)", 3);
      names.push_back(fields[0]);
      packet.wrestlers.push_back(
          {lines.Name(fields[0], false), lines.Name(fields[1], true), lines.Score(fields[2]), ""});
    }
    // Sorting brings equal names side by side for adjacent_find. These are views into the body, so
    // the packet's own order is untouched.
    std::sort(names.begin(), names.end());
    if (std::adjacent_find(names.begin(), names.end()) != names.end()) {
      throw Fault{"names a wrestler twice"};
    }
    lines.End();
    return packet;
  });
}

std::variant<LeagueTable, Fault> DecodeTable(std::string_view file) {
  return Decoded(file, [](std::string_view body) {
    Lines lines(body);
    LeagueTable table;
    lines.Expect(kTableHead);
    table.league = lines.Tag(lines.Value("league"));
    table.season = lines.Number("season", kMaxNumber);
    table.season_began = static_cast<std::int64_t>(lines.Number("season-began", kMaxNumber));
    table.sequence = lines.Number("sequence", kMaxNumber);
    table.time = static_cast<std::int64_t>(lines.Number("time", kMaxNumber));
    std::size_t boards = lines.Number("boards", kMaxTableBoards);
    std::set<std::string> tags;
    for (std::size_t i = 0; i < boards; ++i) {
      auto fields = lines.Fields("a board (tag, sequence, received)", 3);
      TableBoard board{
          lines.Tag(fields[0]), lines.ToNumber(fields[1], "the sequence", kMaxNumber),
          static_cast<std::int64_t>(lines.ToNumber(fields[2], "the time received", kMaxNumber))};
      if (!tags.insert(board.tag).second) throw Fault{"names a board twice"};
      table.boards.push_back(board);
    }
    std::size_t count = lines.Number("wrestlers", kTablePlaces);
    std::set<std::pair<std::string_view, std::string_view>> names;
    for (std::size_t i = 0; i < count; ++i) {
      auto fields = lines.Fields("a wrestler (name, nickname, board, score)", 4);
      Wrestler wrestler{lines.Name(fields[0], false), lines.Name(fields[1], true),
                        lines.Score(fields[3]), lines.Tag(fields[2])};
      if (!tags.count(wrestler.board)) throw Fault{"lists a wrestler of a board it does not count"};
      // Name and board together make the key: two boards may each have a wrestler of the same
      // name.
      if (!names.insert({fields[0], fields[2]}).second) throw Fault{"names a wrestler twice"};
      table.wrestlers.push_back(std::move(wrestler));
    }
    lines.End();
    return table;
  });
}

// A file that is not in signed form gives false, just as a signature by another key does.
bool SignedBy(std::string_view file, const PublicKey& key) {
  auto parts = SplitSigned(file);
  const auto* signed_parts = std::get_if<SignedParts>(&parts);
  return signed_parts && Verify(signed_parts->body, signed_parts->signature, key);
}

// Gives the sequence the file claims, checking neither signature nor form; 0 also stands for none
// found.
std::uint64_t SaidSequence(std::string_view file) {
  constexpr std::string_view kKey = "\nsequence ";
  // The key begins with a line break, so it matches at the start of a line and not inside one.
  std::size_t at = file.substr(0, 256).find(kKey);
  if (at == std::string_view::npos) return 0;
  // 20 digits hold the largest 64-bit value. from_chars stops at the line break, so "42" gives 42;
  // no digits or too large a number leave 0.
  std::string_view digits = file.substr(at + kKey.size(), 20);
  std::uint64_t value = 0;
  std::from_chars(digits.data(), digits.data() + digits.size(), value);
  return value;
}

}  // namespace league
