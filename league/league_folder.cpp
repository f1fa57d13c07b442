// The league file, the secret key, the state between runs and the log, read and written in
// the folder "league/".
#include "league/league_folder.h"

#include <charconv>
#include <filesystem>
#include <system_error>

#include "door/vantry/files.h"
#include "league/league_time.h"
#include "league/packet.h"
#include "platform/file_lock.h"

namespace league {
namespace {

namespace fs = std::filesystem;

// Keeps a board's set-up and its memory between runs as text lines of a key, a blank and a value.
// Both line readers go through LinesOf and KeyAndValue, turn the values into fields with NumberOf
// and ParseKeyLine, and throw LeagueError naming the line at the first one they cannot take. Both
// writers build the complete list of lines and hand it to Write. A writer and its reader must
// change together, since an unknown key stops the reading.
constexpr char kLeagueFile[] = "league.cfg";
constexpr char kSecretFile[] = "secret.key";
constexpr char kStateFile[] = "state";
constexpr char kLogFile[] = "LEAGUE.LOG";

std::vector<std::string> LinesOf(const std::string& path) {
  // A negative size means no file; an empty file passes, and the caller judges whether its lines
  // are enough.
  if (door::FileSize(path) < 0) throw LeagueError{path + " is missing"};
  return door::ReadTextLines(path);
}

// "key rest of the line".
std::pair<std::string_view, std::string_view> KeyAndValue(std::string_view line) {
  // Just the first blank divides, so a folder name with blanks stays whole, and a value of several
  // parts is split by calling this again on the rest. The views point into the text of `line` and
  // must not outlive it.
  std::size_t blank = line.find(' ');
  if (blank == std::string_view::npos) return {line, ""};
  return {line.substr(0, blank), line.substr(blank + 1)};
}

template <typename Number>
Number NumberOf(std::string_view text, const std::string& where) {
  Number value{};
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars stops at the first character that does not fit, so "30x" fails the end test; a
  // number too large for the type fails by its error code.
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
    throw LeagueError{where + ": \"" + std::string(text) + "\" is not a number"};
  }
  return value;
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

void Write(const std::string& name, const std::vector<std::string>& lines) {
  fs::create_directories(kFolder);
  platform::ReplaceFile(LeaguePath(name), Joined(lines));
}

}  // namespace

std::string LeaguePath(const std::string& name) { return std::string(kFolder) + "/" + name; }

std::string KeyLine(const std::string& tag, const PublicKey& key) { return tag + ":" + Hex(key); }

// A tag holds no colon, so the first colon is the divider. The key must be exactly 64 hex digits:
// even a trailing blank makes the line invalid.
std::optional<std::pair<std::string, PublicKey>> ParseKeyLine(std::string_view line) {
  std::size_t colon = line.find(':');
  if (colon == std::string_view::npos || !IsTag(line.substr(0, colon))) return std::nullopt;
  auto key = FromHex<32>(line.substr(colon + 1));
  if (!key) return std::nullopt;
  return std::pair{std::string(line.substr(0, colon)), *key};
}

std::string RouteFault(std::string_view route) {
  // A leading slash decides for a folder, and the address rules below are skipped. Blanks may
  // stand in it, but a line break would split the route's line in the league file.
  if (route.starts_with("/")) {
    for (char c : route) {
      if (static_cast<unsigned char>(c) < 32 || c == 127)
        return "a folder with a control character";
    }
    return "";
  }
  // zone:net/node, or zone:net/node.point, each a number.
  std::size_t colon = route.find(':'), slash = route.find('/');
  if (colon == std::string_view::npos || slash == std::string_view::npos || slash < colon) {
    return "\"" + std::string(route) +
           "\" is neither an FTN address (99:1/2) nor an absolute folder";
  }
  // The dot is searched from the slash on: "99:1/2.5" has its colon at 2, slash at 4 and dot at 6,
  // which gives "99", "1", "2" and "5". Without a dot the third part runs to the end and there is
  // no fourth.
  std::size_t dot = route.find('.', slash);
  std::vector<std::string_view> parts = {
      route.substr(0, colon), route.substr(colon + 1, slash - colon - 1),
      route.substr(slash + 1, dot == std::string_view::npos ? dot : dot - slash - 1)};
  if (dot != std::string_view::npos) parts.push_back(route.substr(dot + 1));
  for (std::string_view part : parts) {
    unsigned value = 0;
    auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), value);
    // A dot before the slash, a second colon or a sign is left inside a part and fails here as no
    // number; "99:1/" fails for its empty last part.
    if (part.empty() || error != std::errc() || end != part.data() + part.size() || value > 65535) {
      return "\"" + std::string(route) +
             "\" is neither an FTN address (99:1/2) nor an absolute folder";
    }
  }
  return "";
}

bool LeagueExists() { return door::FileSize(LeaguePath(kLeagueFile)) >= 0; }

// Lines may come in any order, as the required ones are checked after the loop. A repeated role,
// key, inbound, outbound, drop-days or hub line replaces the earlier value, while member lines add
// up.
LeagueFile ReadLeagueFile() {
  if (!LeagueExists()) {
    throw LeagueError{"this board is in no league yet: run league init"};
  }
  LeagueFile file;
  bool has_role = false;
  int number = 0;
  for (const std::string& line : LinesOf(LeaguePath(kLeagueFile))) {
    // Counted before blank lines and comments are skipped, so the number in a message is the
    // line's place in the file.
    ++number;
    const std::string where = LeaguePath(kLeagueFile) + " line " + std::to_string(number);
    if (line.empty() || line.starts_with("#")) continue;
    auto [key, value] = KeyAndValue(line);
    if (key == "role") {
      if (value != "hub" && value != "member") throw LeagueError{where + ": role is hub or member"};
      file.hub = value == "hub";
      has_role = true;
    } else if (key == "key") {
      auto own = ParseKeyLine(value);
      if (!own) throw LeagueError{where + ": not a key line TAG:KEY"};
      file.tag = own->first;
      file.key = own->second;
    } else if (key == "inbound") {
      file.inbound = std::string(value);
    } else if (key == "outbound") {
      file.outbound = std::string(value);
    } else if (key == "drop-days") {
      file.drop_days = NumberOf<int>(value, where);
    } else if (key == "hub" || key == "member") {
      auto [key_line, route] = KeyAndValue(value);
      auto peer = ParseKeyLine(key_line);
      if (!peer) throw LeagueError{where + ": not a key line TAG:KEY"};
      std::string fault = RouteFault(route);
      if (!fault.empty()) throw LeagueError{where + ": " + fault};
      Peer other{peer->first, peer->second, std::string(route)};
      if (key == "hub") {
        file.hub_peer = other;
      } else {
        file.members.push_back(other);
      }
    } else {
      throw LeagueError{where + ": unknown line"};
    }
  }
  // A false `hub` also means a member, so a lacking role line needs its own flag; the tag and
  // inbound show it by being empty.
  if (!has_role || file.tag.empty() || file.inbound.empty()) {
    throw LeagueError{LeaguePath(kLeagueFile) + " lacks its role, key or inbound line"};
  }
  if (!file.hub && !file.hub_peer) throw LeagueError{LeaguePath(kLeagueFile) + " names no hub"};
  return file;
}

// Builds the text from the fields alone, so comments added by hand are not carried over. An empty
// outbound gets no line and reads back as empty; a member's drop-days gets none either and reads
// back as kDefaultDropDays.
void WriteLeagueFile(const LeagueFile& file) {
  std::vector<std::string> lines = {
      "# The Brawlton league file of this board (see brawlton-sysop(1), LEAGUE).",
      std::string("role ") + (file.hub ? "hub" : "member"),
      "key " + KeyLine(file.tag, file.key),
      "inbound " + file.inbound,
  };
  if (!file.outbound.empty()) lines.push_back("outbound " + file.outbound);
  if (file.hub) lines.push_back("drop-days " + std::to_string(file.drop_days));
  if (file.hub_peer) {
    lines.push_back("hub " + KeyLine(file.hub_peer->tag, file.hub_peer->key) + " " +
                    file.hub_peer->route);
  }
  for (const Peer& member : file.members) {
    lines.push_back("member " + KeyLine(member.tag, member.key) + " " + member.route);
  }
  Write(kLeagueFile, lines);
}

void CreateSecretKey(const SecretKey& key) {
  fs::create_directories(kFolder);
  platform::CreatePrivateFile(LeaguePath(kSecretFile), Hex(key) + "\n");
}

SecretKey ReadSecretKey() {
  std::vector<std::string> lines = LinesOf(LeaguePath(kSecretFile));
  // The test for no lines comes first because lines[0] would not exist. Just the first line is
  // used, and it must be exactly 128 hex digits.
  auto key = lines.empty() ? std::nullopt : FromHex<64>(lines[0]);
  if (!key) throw LeagueError{LeaguePath(kSecretFile) + " holds no secret key"};
  return *key;
}

// The state file may be missing, unlike the league file: then the defaults stand, with sequences
// at 0, season 1 and no boards. A line that lacks one of its numbers is refused, since NumberOf
// takes no empty text.
LeagueState ReadState() {
  LeagueState state;
  if (door::FileSize(LeaguePath(kStateFile)) < 0) return state;
  int number = 0;
  for (const std::string& line : LinesOf(LeaguePath(kStateFile))) {
    const std::string where = LeaguePath(kStateFile) + " line " + std::to_string(++number);
    auto [key, value] = KeyAndValue(line);
    if (key == "sent") {
      auto [sequence, time] = KeyAndValue(value);
      state.sent_sequence = NumberOf<std::uint64_t>(sequence, where);
      state.sent_time = NumberOf<std::int64_t>(time, where);
    } else if (key == "table") {
      auto [sequence, time] = KeyAndValue(value);
      state.table_sequence = NumberOf<std::uint64_t>(sequence, where);
      state.table_time = NumberOf<std::int64_t>(time, where);
    } else if (key == "season") {
      auto [season, began] = KeyAndValue(value);
      state.season = NumberOf<std::uint64_t>(season, where);
      state.season_began = NumberOf<std::int64_t>(began, where);
    } else if (key == "board") {
      // Two splits make three parts: "BRD2 7 1000" gives the tag BRD2, sequence 7 and received
      // 1000.
      auto [tag, rest] = KeyAndValue(value);
      auto [sequence, received] = KeyAndValue(rest);
      if (!IsTag(tag)) throw LeagueError{where + ": not a board tag"};
      state.boards[std::string(tag)] = {NumberOf<std::uint64_t>(sequence, where),
                                        NumberOf<std::int64_t>(received, where)};
    } else if (!line.empty()) {
      throw LeagueError{where + ": unknown line"};
    }
  }
  return state;
}

// The two numbers of a line are told apart by their place alone, so their order must match
// ReadState. The map walks its tags in byte order, so equal states give equal text.
void WriteState(const LeagueState& state) {
  std::vector<std::string> lines = {
      "sent " + std::to_string(state.sent_sequence) + " " + std::to_string(state.sent_time),
      "table " + std::to_string(state.table_sequence) + " " + std::to_string(state.table_time),
      "season " + std::to_string(state.season) + " " + std::to_string(state.season_began),
  };
  for (const auto& [tag, held] : state.boards) {
    lines.push_back("board " + tag + " " + std::to_string(held.sequence) + " " +
                    std::to_string(held.received));
  }
  Write(kStateFile, lines);
}

std::string Log(std::int64_t now, const std::string& text) {
  std::string line = TimeText(now) + " " + text;
  // The log may be the first file written, before Write or CreateSecretKey has made the folder.
  fs::create_directories(kFolder);
  door::AppendTextLine(LeaguePath(kLogFile), line);
  return line;
}

}  // namespace league
