// The runs of a hub and a member: what each takes from its inbound, what it writes for itself
// and what it sends.
#include "league/exchange.h"

#include <algorithm>
#include <filesystem>
#include <set>
#include <system_error>

#include "door/vantry/files.h"
#include "league/league_time.h"
#include "league/list_files.h"
#include "league/merge.h"
#include "league/transport.h"
#include "platform/file_lock.h"

namespace league {
namespace {

namespace fs = std::filesystem;

constexpr std::int64_t kResendSeconds = 86400;

platform::FileLock LeagueLock() {
  fs::create_directories(kFolder);
  return platform::FileLock(LeaguePath("LEAGUE.LCK"));
}

std::string BoardFile(const std::string& folder, const std::string& tag) {
  return LeaguePath(folder + "/" + tag + std::string(kPacketExtension));
}

// A file of our own that a run wrote earlier.
std::optional<std::string> OwnFile(const std::string& path) {
  if (door::FileSize(path) < 0) return std::nullopt;
  Arrival read = ReadArrival(path);
  if (!read.refusal.empty()) return std::nullopt;
  return read.bytes;
}

std::optional<ScorePacket> OwnPacket(const std::string& path) {
  std::optional<std::string> bytes = OwnFile(path);
  if (!bytes) return std::nullopt;
  auto decoded = DecodeScores(*bytes);
  if (auto* packet = std::get_if<ScorePacket>(&decoded)) return std::move(*packet);
  return std::nullopt;
}

class Run {
 public:
  explicit Run(std::int64_t now) : now_(now) {}
  void Note(const std::string& text) { report_.lines.push_back(Log(now_, text)); }
  void Refuse(const std::string& path, const std::string& reason) {
    const std::string kept = Quarantine(path);
    Note("refused " + fs::path(path).filename().string() + ": " + reason + " (kept as " + kept +
         ")");
    ++report_.refused;
  }
  RunReport Report() { return std::move(report_); }
  std::int64_t now() const { return now_; }

 private:
  std::int64_t now_;
  RunReport report_;
};

void WriteLists(const LeagueTable& table) {
  ListFiles files = RenderLists(table);
  platform::ReplaceFile(PlainListName(), files.plain);
  platform::ReplaceFile(ColouredListName(), files.coloured);
}

bool SameStandings(const LeagueTable& a, const LeagueTable& b) {
  return a.league == b.league && a.season == b.season && a.season_began == b.season_began &&
         a.boards == b.boards && a.wrestlers == b.wrestlers;
}

// The hub's table from the packets held; made, written and sent when it differs from the last.
void MakeTable(const LeagueFile& file, LeagueState& state, Run& run) {
  LeagueTable table{file.tag, state.season, state.season_began, 0, run.now(), {}, {}};
  TableBuilder builder;
  std::vector<std::string> tags = {file.tag};
  for (const Peer& member : file.members) tags.push_back(member.tag);
  std::sort(tags.begin(), tags.end());
  for (const std::string& tag : tags) {
    auto held = state.boards.find(tag);
    if (held == state.boards.end() ||
        (tag != file.tag && !Counts(held->second.received, run.now(), file.drop_days))) {
      continue;
    }
    std::optional<ScorePacket> packet = OwnPacket(BoardFile("boards", tag));
    if (!packet) {
      run.Note("the held packet of board " + tag + " is missing or damaged: not counted");
      continue;
    }
    std::optional<ScorePacket> start = OwnPacket(BoardFile("start", tag));
    builder.Add(*packet, start ? &*start : nullptr);
    table.boards.push_back({tag, held->second.sequence, held->second.received});
  }
  table.wrestlers = builder.Places();
  std::optional<LeagueTable> last = CurrentTable();
  if (last && SameStandings(*last, table)) {
    run.Note("the table is as table " + std::to_string(last->sequence) + ": nothing sent");
    return;
  }
  table.sequence = state.table_sequence + 1;
  const std::string signed_table = SignedFile(EncodeTable(table), ReadSecretKey());
  platform::ReplaceFile(LeaguePath("table.ltb"), signed_table);
  state.table_sequence = table.sequence;
  state.table_time = table.time;
  WriteState(state);
  WriteLists(table);
  run.Note("made table " + std::to_string(table.sequence) + " of season " +
           std::to_string(table.season) + ": " + std::to_string(table.boards.size()) + " boards, " +
           std::to_string(table.wrestlers.size()) + " wrestlers");
  std::vector<std::string> failed;
  for (const Peer& member : file.members) {
    try {
      run.Note("table " + std::to_string(table.sequence) + " for " + member.tag + " in " +
               Send(file, member, signed_table, kTableExtension, false));
    } catch (const std::exception& error) {
      failed.push_back(member.tag + ": " + error.what());
    } catch (const LeagueError& error) {
      failed.push_back(member.tag + ": " + error.message);
    }
  }
  if (!failed.empty()) {
    std::string message = "the table could not be sent to";
    for (const std::string& why : failed) message += " " + why + ";";
    run.Note(message);
    throw LeagueError{message};
  }
}

// Why a score packet from the inbound cannot be taken ("" when it can).
std::string PacketRefusal(const LeagueFile& file, const LeagueState& state,
                          const std::string& bytes, const ScorePacket& packet) {
  const std::string board = "board " + packet.board;
  if (packet.board == file.tag) return "it names the hub's own tag";
  const Peer* sender = nullptr;
  for (const Peer& member : file.members) {
    if (member.tag == packet.board) sender = &member;
  }
  if (sender == nullptr || !SignedBy(bytes, sender->key)) {
    for (const Peer& member : file.members) {
      if (SignedBy(bytes, member.key)) {
        return board + (sender ? "'s" : " (no member)") + " packet is signed with the key of " +
               member.tag;
      }
    }
    return sender ? "bad signature for " + board : board + " is no member of the league";
  }
  auto held = state.boards.find(packet.board);
  switch (Offer(held == state.boards.end() ? nullptr : &held->second, packet.sequence)) {
    case Offered::kTaken:
      return "";
    case Offered::kReplay:
      return "a replay of sequence " + std::to_string(packet.sequence) + " of " + board;
    case Offered::kOlder:
      return "sequence " + std::to_string(packet.sequence) + " of " + board +
             " is older than the sequence " + std::to_string(held->second.sequence) + " held";
  }
  return "";
}

void HubImport(const LeagueFile& file, LeagueState& state, const std::vector<Wrestler>& roster,
               Run& run) {
  // The hub's own board, from its roster.
  std::optional<ScorePacket> own = OwnPacket(BoardFile("boards", file.tag));
  ScorePacket fresh = PacketOf(file.tag, state.sent_sequence + 1, run.now(), roster);
  if (!own || own->wrestlers != fresh.wrestlers) {
    fs::create_directories(LeaguePath("boards"));
    platform::ReplaceFile(BoardFile("boards", file.tag),
                          SignedFile(EncodeScores(fresh), ReadSecretKey()));
    state.sent_sequence = fresh.sequence;
    state.sent_time = run.now();
  }
  // The hub's own board was last heard from when its scores last changed, so that a table
  // with the same standings stays the same table; it never drops out of its own league.
  state.boards[file.tag] = {state.sent_sequence, state.sent_time};
  std::vector<std::string> taken;
  for (const std::string& name : InboundNames(file.inbound, kPacketExtension)) {
    const std::string path = file.inbound + "/" + name;
    Arrival arrival = ReadArrival(path);
    if (!arrival.refusal.empty()) {
      run.Refuse(path, "the file " + arrival.refusal);
      continue;
    }
    auto decoded = DecodeScores(arrival.bytes);
    if (auto* fault = std::get_if<Fault>(&decoded)) {
      run.Refuse(path, "not a score packet: it " + fault->reason);
      continue;
    }
    const ScorePacket& packet = std::get<ScorePacket>(decoded);
    std::string refusal = PacketRefusal(file, state, arrival.bytes, packet);
    if (!refusal.empty()) {
      run.Refuse(path, refusal);
      continue;
    }
    fs::create_directories(LeaguePath("boards"));
    platform::ReplaceFileUnflushed(BoardFile("boards", packet.board), arrival.bytes);
    taken.push_back(BoardFile("boards", packet.board));
    state.boards[packet.board] = {packet.sequence, run.now()};
    fs::remove(path);
    run.Note("took " + name + ": sequence " + std::to_string(packet.sequence) + " of board " +
             packet.board + ", " + std::to_string(packet.wrestlers.size()) + " wrestlers");
  }
  // The packets taken go to the disk together, and then the sequences that count them: a run
  // that dies before leaves the boards' files newer than the sequences held, and only the same
  // packets could be taken again.
  platform::FlushFiles(taken);
  WriteState(state);
  MakeTable(file, state, run);
}

std::string TableRefusal(const LeagueFile& file, const LeagueState& state, const std::string& bytes,
                         const LeagueTable& table) {
  if (table.league != file.hub_peer->tag) {
    return "a table of the league of " + table.league + ", not of " + file.hub_peer->tag;
  }
  if (!SignedBy(bytes, file.hub_peer->key)) return "bad signature: not signed by the hub's key";
  if (table.sequence <= state.table_sequence) {
    return "table " + std::to_string(table.sequence) + " is not newer than table " +
           std::to_string(state.table_sequence) + " held";
  }
  return "";
}

void MemberImport(const LeagueFile& file, LeagueState& state, Run& run) {
  for (const std::string& name : InboundNames(file.inbound, kTableExtension)) {
    const std::string path = file.inbound + "/" + name;
    Arrival arrival = ReadArrival(path);
    if (!arrival.refusal.empty()) {
      run.Refuse(path, "the file " + arrival.refusal);
      continue;
    }
    auto decoded = DecodeTable(arrival.bytes);
    if (auto* fault = std::get_if<Fault>(&decoded)) {
      run.Refuse(path, "not a league table: it " + fault->reason);
      continue;
    }
    const LeagueTable& table = std::get<LeagueTable>(decoded);
    std::string refusal = TableRefusal(file, state, arrival.bytes, table);
    if (!refusal.empty()) {
      run.Refuse(path, refusal);
      continue;
    }
    std::optional<LeagueTable> last = CurrentTable();
    if (last && last->season != table.season) {
      fs::create_directories(LeaguePath("seasons"));
      fs::copy_file(LeaguePath("table.ltb"),
                    LeaguePath("seasons/SEASON-" + std::to_string(last->season) + ".LTB"),
                    fs::copy_options::overwrite_existing);
      run.Note("season " + std::to_string(table.season) + " of the league has begun (season " +
               std::to_string(last->season) + " kept in " + LeaguePath("seasons") + ")");
    }
    platform::ReplaceFile(LeaguePath("table.ltb"), arrival.bytes);
    state.table_sequence = table.sequence;
    state.table_time = run.now();
    state.season = table.season;
    state.season_began = table.season_began;
    WriteState(state);
    WriteLists(table);
    fs::remove(path);
    run.Note("took " + name + ": table " + std::to_string(table.sequence) + " of season " +
             std::to_string(table.season) + ", " + std::to_string(table.wrestlers.size()) +
             " wrestlers");
  }
}

}  // namespace

std::string Join(const JoinOptions& options) {
  if (!IsTag(options.tag)) throw LeagueError{"a tag is 1 to 8 letters and digits"};
  if (options.inbound.empty()) throw LeagueError{"league init needs --inbound FOLDER"};
  if (LeagueExists()) throw LeagueError{"this board is in a league already (league/league.cfg)"};
  KeyPair pair = NewKeyPair();
  auto lock = LeagueLock();
  CreateSecretKey(pair.secret_key);
  LeagueFile file;
  file.hub = options.hub;
  file.tag = options.tag;
  file.key = pair.public_key;
  file.inbound = fs::absolute(options.inbound).lexically_normal().string();
  file.outbound =
      options.outbound.empty() ? "" : fs::absolute(options.outbound).lexically_normal().string();
  file.drop_days = options.drop_days;
  file.hub_peer = options.hub_peer;
  WriteLeagueFile(file);
  WriteState(LeagueState{});
  return KeyLine(file.tag, file.key);
}

void AddMember(const Peer& member) {
  auto lock = LeagueLock();
  LeagueFile file = ReadLeagueFile();
  if (!file.hub) throw LeagueError{"only the hub has members"};
  if (member.tag == file.tag) throw LeagueError{member.tag + " is the hub's own tag"};
  for (const Peer& known : file.members) {
    if (known.tag == member.tag) throw LeagueError{member.tag + " is a member already"};
    if (known.key == member.key) throw LeagueError{"that key is " + known.tag + "'s already"};
  }
  file.members.push_back(member);
  WriteLeagueFile(file);
}

void RemoveMember(const std::string& tag) {
  auto lock = LeagueLock();
  LeagueFile file = ReadLeagueFile();
  if (std::erase_if(file.members, [&](const Peer& peer) { return peer.tag == tag; }) == 0) {
    throw LeagueError{tag + " is no member"};
  }
  WriteLeagueFile(file);
}

ScorePacket PacketOf(const std::string& tag, std::uint64_t sequence, std::int64_t time,
                     const std::vector<Wrestler>& roster) {
  ScorePacket packet{tag, sequence, time, {}};
  for (const Wrestler& wrestler : roster) {
    if (wrestler.score <= 0 || !NameSound(wrestler.name, false)) continue;
    Wrestler sent{wrestler.name, NameSound(wrestler.nickname, true) ? wrestler.nickname : "",
                  std::min(wrestler.score, kMaxScore), ""};
    packet.wrestlers.push_back(std::move(sent));
  }
  std::stable_sort(packet.wrestlers.begin(), packet.wrestlers.end(), RanksAbove);
  std::set<std::string> names;
  std::erase_if(packet.wrestlers,
                [&](const Wrestler& wrestler) { return !names.insert(wrestler.name).second; });
  if (packet.wrestlers.size() > kMaxPacketWrestlers) packet.wrestlers.resize(kMaxPacketWrestlers);
  // The best that fit in a file the hub takes: the lines before them, theirs, the signature's.
  // (The count is written as 0 there: room for all its digits.)
  std::size_t bytes = EncodeScores({tag, sequence, time, {}}).size() + kSignatureLineBytes +
                      std::to_string(kMaxPacketWrestlers).size();
  for (std::size_t kept = 0; kept < packet.wrestlers.size(); ++kept) {
    const Wrestler& wrestler = packet.wrestlers[kept];
    // Name, TAB, nickname, TAB, score, LF.
    bytes +=
        wrestler.name.size() + wrestler.nickname.size() + std::to_string(wrestler.score).size() + 3;
    if (bytes > kMaxFileBytes) {
      packet.wrestlers.resize(kept);
      break;
    }
  }
  return packet;
}

RunReport Export(const std::vector<Wrestler>& roster, std::int64_t now, bool force) {
  auto lock = LeagueLock();
  LeagueFile file = ReadLeagueFile();
  Run run(now);
  if (file.hub) {
    run.Note("the hub's own scores go into its table at league import");
    return run.Report();
  }
  LeagueState state = ReadState();
  ScorePacket packet = PacketOf(file.tag, state.sent_sequence + 1, now, roster);
  std::optional<ScorePacket> last = OwnPacket(LeaguePath("sent.lsp"));
  if (!force && last && last->wrestlers == packet.wrestlers &&
      now - state.sent_time < kResendSeconds) {
    run.Note("the scores are as sent in packet " + std::to_string(state.sent_sequence) +
             ": nothing sent");
    return run.Report();
  }
  const std::string bytes = SignedFile(EncodeScores(packet), ReadSecretKey());
  state.sent_sequence = packet.sequence;
  state.sent_time = now;
  // The sequence is kept before the packet leaves: a packet is never made twice with one number.
  WriteState(state);
  platform::ReplaceFile(LeaguePath("sent.lsp"), bytes);
  run.Note("packet " + std::to_string(packet.sequence) + " (" +
           std::to_string(packet.wrestlers.size()) + " wrestlers) for " + file.hub_peer->tag +
           " in " + Send(file, *file.hub_peer, bytes, kPacketExtension));
  return run.Report();
}

RunReport Import(const std::vector<Wrestler>& roster, std::int64_t now) {
  auto lock = LeagueLock();
  LeagueFile file = ReadLeagueFile();
  LeagueState state = ReadState();
  Run run(now);
  if (file.hub) {
    HubImport(file, state, roster, run);
  } else {
    MemberImport(file, state, run);
  }
  return run.Report();
}

RunReport NewSeason(std::int64_t now) {
  auto lock = LeagueLock();
  LeagueFile file = ReadLeagueFile();
  if (!file.hub) throw LeagueError{"only the hub starts a season of the league"};
  LeagueState state = ReadState();
  Run run(now);
  if (door::FileSize(LeaguePath("table.ltb")) >= 0) {
    fs::create_directories(LeaguePath("seasons"));
    fs::copy_file(LeaguePath("table.ltb"),
                  LeaguePath("seasons/SEASON-" + std::to_string(state.season) + ".LTB"),
                  fs::copy_options::overwrite_existing);
  }
  fs::remove_all(LeaguePath("start"));
  fs::create_directories(LeaguePath("start"));
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(LeaguePath("boards"), error)) {
    fs::copy_file(entry.path(), LeaguePath("start") / entry.path().filename());
  }
  run.Note("season " + std::to_string(state.season) + " kept in " + LeaguePath("seasons") +
           "; season " + std::to_string(state.season + 1) + " begins");
  state.season += 1;
  state.season_began = now;
  WriteState(state);
  MakeTable(file, state, run);
  return run.Report();
}

std::optional<LeagueTable> CurrentTable() { return TableIn("."); }

std::optional<LeagueTable> TableIn(const std::filesystem::path& game_folder) {
  std::optional<std::string> bytes = OwnFile((game_folder / LeaguePath("table.ltb")).string());
  if (!bytes) return std::nullopt;
  auto decoded = DecodeTable(*bytes);
  if (auto* table = std::get_if<LeagueTable>(&decoded)) return std::move(*table);
  return std::nullopt;
}

}  // namespace league
