// The league's subcommands: each parses its options, reads the roster where it needs the
// board's scores, runs one operation of league/exchange.h and shows what it did.
#include "sysop/league_command.h"

#include <filesystem>
#include <ostream>

#include "league/exchange.h"
#include "league/league_time.h"
#include "league/list_files.h"
#include "league/transport.h"
#include "sysop/command_words.h"
#include "sysop/players.h"
#include "sysop/suggest.h"
#include "text/ascii.h"

namespace sysop {
namespace {

namespace fs = std::filesystem;

// Shown both when no subcommand is given and when an unknown one resembles none of them.
constexpr char kSubcommands[] =
    "league takes init, add-member, remove-member, export, import, sync, show, status or "
    "season new";

// Copies the board's players into the form Export and Import take. ReadPlayers leaves out cleared
// records, so deleted wrestlers never reach a packet from here.
std::vector<league::Wrestler> Roster() {
  std::vector<league::Wrestler> roster;
  for (const Wrestler& player : ReadPlayers()) {
    roster.push_back(
        {player.record.name.Trimmed(), player.record.nickname.Trimmed(), player.record.score, ""});
  }
  return roster;
}

// Builds the other board's entry from its key line and the --send-to option; Init uses it for the
// hub and add-member for a member. Either part missing or malformed throws UsageError, so a caller
// never holds half a peer.
league::Peer PeerOf(const std::string& key_line, const Parsed& parsed) {
  auto key = league::ParseKeyLine(key_line);
  if (!key) throw UsageError{"\"" + key_line + "\" is no key line TAG:KEY (as league init prints)"};
  if (!parsed.Has("--send-to")) {
    throw UsageError{"--send-to names where its files go: an FTN address or a folder"};
  }
  const std::string route = parsed.options.at("--send-to");
  std::string fault = league::RouteFault(route);
  if (!fault.empty()) throw UsageError{"--send-to: " + fault};
  return {key->first, key->second, route};
}

// Prints every line of the report before judging it: one refused file is enough for kExitFound,
// even when others were taken.
int Told(const league::RunReport& report, Terminal& t) {
  for (const std::string& line : report.lines) t.out << ShownTyped(line) << '\n';
  return report.refused > 0 ? kExitFound : kExitOk;
}

// Checks the whole command line before league::Join is called, so a usage error found here leaves
// no half-made membership behind.
int Init(const std::vector<std::string>& args, Terminal& t) {
  Parsed parsed =
      Parse(args, {"--hub"},
            {"--tag", "--inbound", "--outbound", "--drop-days", "--hub-key", "--send-to"}, 0, 0);
  league::JoinOptions options;
  // Upper-cased first, so "abc" and "ABC" join as the same tag.
  options.tag = text::UpperCase(parsed.Has("--tag") ? parsed.options["--tag"] : "");
  if (options.tag.empty()) throw UsageError{"league init needs --tag TAG"};
  options.hub = parsed.Has("--hub");
  options.inbound = parsed.Has("--inbound") ? parsed.options["--inbound"] : "";
  options.outbound = parsed.Has("--outbound") ? parsed.options["--outbound"] : "";
  // Without the option, drop_days keeps the default of JoinOptions.
  if (parsed.Has("--drop-days")) {
    options.drop_days = WholeNumber("--drop-days", parsed.options["--drop-days"], 1, 3650);
  }
  if (options.hub && (parsed.Has("--hub-key") || parsed.Has("--send-to"))) {
    throw UsageError{"the hub has no hub: --hub-key and --send-to are a member's"};
  }
  if (!options.hub) {
    if (!parsed.Has("--hub-key")) {
      throw UsageError{"a member needs the hub's key line: --hub-key TAG:KEY --send-to ADDRESS"};
    }
    options.hub_peer = PeerOf(parsed.options["--hub-key"], parsed);
    // Only a route starting with "/" counts as a folder here. "/srv/hub" passes without
    // --outbound; any other route is taken as an FTN address and needs it.
    if (options.hub_peer->route.find('/') != 0 && options.outbound.empty()) {
      throw UsageError{"a hub at an FTN address needs binkd's --outbound FOLDER"};
    }
  }
  // Join returns this board's own key line, which the other side's sysop must be given; hence the
  // printout.
  const std::string key_line = league::Join(options);
  t.out << (options.hub ? "This board is the hub of the league " : "This board joined as ")
        << options.tag << ".\nIts key line, for the "
        << (options.hub ? "members' sysops (league init --hub-key)"
                        : "hub's sysop (league add-member)")
        << ":\n"
        << key_line << '\n';
  return kExitOk;
}

int Status(Terminal& t, std::int64_t now) {
  const league::LeagueFile file = league::ReadLeagueFile();
  const league::LeagueState state = league::ReadState();
  // Sequence 0 means that nothing has been sent, made or taken yet, so its time is not shown.
  auto when = [](std::uint64_t sequence, std::int64_t time) {
    return sequence == 0 ? std::string("never")
                         : std::to_string(sequence) + " at " + league::TimeText(time);
  };
  // hub_peer is read only in the member branch, as a hub has none; the member branch relies on it
  // being set.
  if (file.hub) {
    t.out << "Board " << file.tag << ", the hub of the league (" << file.members.size()
          << " members; a board drops out after " << file.drop_days << " days without a packet)\n";
  } else {
    t.out << "Board " << file.tag << ", a member of the league of " << file.hub_peer->tag
          << " (files for the hub go to " << ShownTyped(file.hub_peer->route) << ")\n";
    t.out << "Last packet sent:  " << when(state.sent_sequence, state.sent_time) << '\n';
  }
  t.out << "Last table " << (file.hub ? "made:   " : "taken:  ")
        << when(state.table_sequence, state.table_time) << '\n'
        << "Season:            " << state.season
        << (state.season_began ? " since " + league::TimeText(state.season_began) : "") << '\n';
  std::size_t waiting = 0;
  for (std::string_view extension : {league::kPacketExtension, league::kTableExtension}) {
    // Caught per extension, inside the loop: if listing the inbound folder fails, those files
    // count as none and the rest of the status still appears.
    try {
      waiting += league::InboundNames(file.inbound, extension).size();
    } catch (const league::LeagueError&) {
    }
  }
  t.out << "Inbound:           " << ShownTyped(file.inbound) << " (" << waiting
        << " league files waiting)\n";
  if (file.hub) {
    std::vector<std::vector<std::string>> rows;
    for (const league::Peer& member : file.members) {
      // A member without an entry in the state shows "-" and "never". "dropped out" is kept for
      // boards that did send a packet, but too long ago for drop_days.
      auto held = state.boards.find(member.tag);
      bool has = held != state.boards.end();
      rows.push_back(
          {member.tag, ShownTyped(member.route), has ? std::to_string(held->second.sequence) : "-",
           has ? league::TimeText(held->second.received) : "never",
           has && !league::Counts(held->second.received, now, file.drop_days) ? "dropped out"
                                                                              : ""});
    }
    Table(t.out, t.colour, {"Member", "Files to", "Packet", "Taken", ""},
          {false, false, true, false, false}, rows);
  }
  return kExitOk;
}

int ShowTable(Terminal& t) {
  // The result is not used; the call is here because a LeagueError from it ends the command before
  // a table is looked for.
  league::ReadLeagueFile();
  std::optional<league::LeagueTable> table = league::CurrentTable();
  // Having no table yet is a normal state, not a failure, so the exit code stays kExitOk.
  if (!table) {
    t.out << "No league table yet.\n";
    return kExitOk;
  }
  t.out << "The league of " << table->league << ", season " << table->season << ": table "
        << table->sequence << " made " << league::TimeText(table->time) << ", "
        << table->boards.size() << " boards\n";
  std::vector<std::vector<std::string>> rows;
  // Places follow the table's own order and are never shared: two wrestlers with equal scores
  // still get, say, 3 and 4.
  int place = 0;
  for (const league::Wrestler& wrestler : table->wrestlers) {
    rows.push_back({std::to_string(++place), Shown(league::ShownName(wrestler)),
                    Shown(wrestler.nickname), std::to_string(wrestler.score)});
  }
  Table(t.out, t.colour, {"Place", "Wrestler", "Nickname", "Score"}, {true, false, false, true},
        rows);
  return kExitOk;
}

}  // namespace

// Picks the subcommand by its first word. Each matching branch returns or throws, so the code
// after the try block is reached only for an unknown word.
int League(const std::vector<std::string>& args, Terminal& t, const platform::Clock& clock) {
  if (args.empty()) throw UsageError{kSubcommands};
  const std::string& action = args[0];
  const std::vector<std::string> rest(args.begin() + 1, args.end());
  try {
    // Read once, so both halves of a sync work with the same moment.
    const std::int64_t now = league::SecondsOf(clock);
    if (action == "init") return Init(rest, t);
    if (action == "add-member") {
      Parsed parsed =
          Parse(rest, {}, {"--send-to"}, 1, 1, "add-member needs the member's key line");
      league::Peer member = PeerOf(parsed.words[0], parsed);
      league::AddMember(member);
      t.out << "Added " << member.tag << "; its files go to " << ShownTyped(member.route) << ".\n";
      return kExitOk;
    }
    if (action == "remove-member") {
      Parsed parsed = Parse(rest, {}, {}, 1, 1, "remove-member needs the member's tag");
      league::RemoveMember(parsed.words[0]);
      t.out << "Removed " << ShownTyped(parsed.words[0])
            << "; its wrestlers leave the next table.\n";
      return kExitOk;
    }
    if (action == "export") {
      Parsed parsed = Parse(rest, {"--force"}, {}, 0, 0);
      return Told(league::Export(Roster(), now, parsed.Has("--force")), t);
    }
    if (action == "import") {
      // Called only for its checks: surplus words or options throw before any file is touched.
      Parse(rest, {}, {}, 0, 0);
      return Told(league::Import(Roster(), now), t);
    }
    if (action == "sync") {
      Parsed parsed = Parse(rest, {"--force"}, {}, 0, 0);
      // One reading of the roster serves both steps, so the export and the import see the same
      // scores.
      const std::vector<league::Wrestler> roster = Roster();
      // A refused file in the export does not stop the import, but a LeagueError does, since it
      // leaves the try block.
      int sent = Told(league::Export(roster, now, parsed.Has("--force")), t);
      int taken = Told(league::Import(roster, now), t);
      // The worse result wins: kExitOk (0) and kExitFound (1) give 1.
      return std::max(sent, taken);
    }
    if (action == "show") {
      Parse(rest, {}, {}, 0, 0);
      return ShowTable(t);
    }
    if (action == "status") {
      Parse(rest, {}, {}, 0, 0);
      return Status(t, now);
    }
    if (action == "season") {
      Parse(rest, {}, {}, 1, 1, "league season takes new");
      // Indexing rest[0] depends on the Parse call above having insisted on one word.
      if (rest[0] != "new") throw UsageError{"league season takes new"};
      return Told(league::NewSeason(now), t);
    }
  } catch (const league::LeagueError& error) {
    // Turned into a UsageError so that the caller has one type to catch; usage errors thrown
    // inside the block pass through unchanged.
    throw UsageError{error.message};
  }
  // A new subcommand must be added here and in kSubcommands as well as in the branches above, or
  // it will be missing from the hints.
  std::optional<std::string> meant =
      NearestWord(action, {"init", "add-member", "remove-member", "export", "import", "sync",
                           "show", "status", "season"});
  throw UsageError{meant ? "unknown league command \"" + action + "\" (did you mean \"" + *meant +
                               "\"?)"
                         : std::string(kSubcommands)};
}

}  // namespace sysop
