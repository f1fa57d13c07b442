// The commands of brawlton-sysop. Each parses its own options, runs the operations of
// players.h, topten_files.h, seasons.h, check.h and error_log.h, and writes plain text: texts
// from the shared files are CP437 and are shown as UTF-8 (a control byte shows as its CP437
// glyph, so nothing in a caller's name reaches the sysop's terminal as a control code).
#include "sysop/commands.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <system_error>

#include "door/vantry/files.h"
#include "door/vantry/kit.h"
#include "door/vantry/numbers.h"
#include "door/vantry/vantry.h"
#include "sysop/check.h"
#include "sysop/command_words.h"
#include "sysop/error_log.h"
#include "sysop/game_folder.h"
#include "sysop/league_command.h"
#include "sysop/players.h"
#include "sysop/seasons.h"
#include "sysop/suggest.h"
#include "sysop/topten_files.h"
#include "text/ascii.h"
#include "text/cp437.h"
#include "text/json.h"
#include "text/utf8.h"

namespace sysop {
namespace {

namespace fs = std::filesystem;

// A name as the sysop typed it (UTF-8) in the files' character set: each character that has a
// CP437 form becomes that byte; a byte that starts no UTF-8 sequence is taken as it is, so a
// name typed on a CP437 terminal is found too.
std::string Typed(std::string_view utf8) {
  std::string cp437;
  for (std::size_t i = 0; i < utf8.size();) {
    const text::Utf8Char c = text::DecodeUtf8At(utf8, i);
    // Only a whole sequence of several bytes is converted: "é", typed as the two bytes C3 A9,
    // becomes the one byte 82. ASCII characters and broken sequences are copied as they stand.
    if (c.status == text::Utf8Status::kWhole && c.length > 1) {
      cp437 += static_cast<char>(text::UnicodeToCp437(c.code_point));
    } else {
      cp437 += utf8.substr(i, c.length);
    }
    i += c.length;
  }
  return cp437;
}

// The name as the door takes a caller's: blanks around it do not count.
Pick PickOf(const Parsed& parsed) {
  // The first word must be there, which the callers ensure by asking Parse for at least one.
  // Without --record the number stays unset and the name alone makes the pick.
  Pick pick{text::Trim(Typed(parsed.words.at(0))), std::nullopt};
  if (parsed.Has("--record")) {
    pick.number = WholeNumber("--record", parsed.options.at("--record"), 1, INT32_MAX);
  }
  return pick;
}

std::string Score(double score) { return text::Trim(door::BlankLedNumber(score)); }

// The age field as a JSON number when it holds one (a time-out stores "-1"), null otherwise.
std::string JsonAge(const std::string& age) {
  // The text is parsed and printed again rather than copied, since a number with leading zeros is
  // not valid JSON: "07" comes out as 7. Text with anything after the digits, such as "25a", gives
  // null.
  int value = 0;
  auto [end, error] = std::from_chars(age.data(), age.data() + age.size(), value);
  if (age.empty() || error != std::errc() || end != age.data() + age.size()) return "null";
  return std::to_string(value);
}

// Filters, then sorts, then prints either JSON or a table. A bad --by is refused before anything
// is written, so a script does not receive half an answer.
int Players(const std::vector<std::string>& args, Terminal& t) {
  Parsed parsed = Parse(args, {"--json"}, {"--by"}, 0, 1);
  std::vector<Wrestler> players = ReadPlayers();
  if (!parsed.words.empty()) {
    // The typed part is brought to the files' character set before it is upper-cased and compared,
    // because the names it is looked up in are CP437 bytes.
    const std::string part = text::UpperCase(Typed(parsed.words[0]));
    std::erase_if(players, [&](const Wrestler& player) {
      return player.record.name.Text().find(part) == std::string::npos;
    });
  }
  const std::string by = parsed.Has("--by") ? parsed.options["--by"] : "";
  // Scores and weights run from high to low; otherwise the names run upwards.
  auto order = [&](const Wrestler& a, const Wrestler& b) {
    if (by == "score") return a.record.score > b.record.score;
    if (by == "weight") return a.record.weight > b.record.weight;
    return a.record.name.Text() < b.record.name.Text();
  };
  // The sort is stable, so wrestlers with equal scores keep the order they were read in. Without
  // --by, or with an empty value for it, the players stay in the order of ReadPlayers.
  if (by == "score" || by == "weight" || by == "name") {
    std::stable_sort(players.begin(), players.end(), order);
  } else if (!by.empty()) {
    throw UsageError{"--by takes score, weight or name"};
  }
  if (parsed.Has("--json")) {
    t.out << "[";
    for (std::size_t i = 0; i < players.size(); ++i) {
      const game::PlayerRecord& r = players[i].record;
      // The comma goes before each object but the first, which leaves none after the last. The
      // texts become UTF-8 before they are quoted, as JSON requires.
      t.out << (i ? ",\n " : "\n ") << "{\"record\": " << players[i].number
            << ", \"name\": " << text::JsonString(Shown(r.name.Trimmed()))
            << ", \"nickname\": " << text::JsonString(Shown(r.nickname.Trimmed()))
            << ", \"height\": " << text::JsonString(Shown(r.height.Trimmed()))
            << ", \"age\": " << JsonAge(r.age.Trimmed()) << ", \"weight\": " << r.weight
            << ", \"score\": " << r.score << "}";
    }
    // With no players the opening bracket is closed at once, giving "[]", a valid empty array.
    t.out << (players.empty() ? "]\n" : "\n]\n");
    return kExitOk;
  }
  std::vector<std::vector<std::string>> rows;
  for (const Wrestler& player : players) {
    const game::PlayerRecord& r = player.record;
    rows.push_back({std::to_string(player.number), Shown(r.name.Trimmed()),
                    Shown(r.nickname.Trimmed()), Shown(r.height.Trimmed()), Shown(r.age.Trimmed()),
                    std::to_string(r.weight), std::to_string(r.score)});
  }
  // The flags line up with the headings one for one: record, weight and score are numbers and go
  // to the right. A column added to the rows needs its heading and its flag here as well.
  Table(t.out, t.colour, {"Record", "Name", "Nickname", "Height", "Age", "Weight", "Score"},
        {true, false, false, false, false, true, true}, rows);
  return kExitOk;
}

// Shared by `show` and `set`; after a `set` it prints the record that SetPlayer returned.
void ShowOne(const Wrestler& player, Terminal& t) {
  const game::PlayerRecord& r = player.record;
  t.out << "Record:    " << player.number << "\n"
        << "Name:      " << Shown(r.name.Trimmed()) << "\n"
        << "Nickname:  " << Shown(r.nickname.Trimmed()) << "\n"
        << "Height:    " << Shown(r.height.Trimmed()) << "\n"
        << "Age:       " << Shown(r.age.Trimmed()) << "\n"
        << "Weight:    " << r.weight << "\n"
        << "Score:     " << r.score << "\n";
}

// Prints the record first and then looks for the wrestler's place. A name that picks no single
// record ends the command through an exception that RunCommand turns into a message.
int Show(const std::vector<std::string>& args, Terminal& t) {
  Parsed parsed = Parse(args, {}, {"--record"}, 1, 1);
  Wrestler player = PickOne(ReadPlayers(), PickOf(parsed));
  ShowOne(player, t);
  TopTenState top = ReadTopTen();
  std::string place = "not listed";
  // Places count from 1 and the entries from 0, hence the `n - 1`. The first entry of the name
  // decides. With a damaged data file the loop does not run, and the place stays "not listed".
  for (int n = 1; n <= door::kTopTenPlaces && !top.damaged(); ++n) {
    const door::TopTenEntry& entry = top.data.entries[static_cast<std::size_t>(n - 1)];
    if (!IsFree(entry) && NameIs(player.record, entry.name)) {
      place = "place " + std::to_string(n) + " with " + Score(entry.score);
      break;
    }
  }
  t.out << "Top ten:   " << place << "\n";
  return kExitOk;
}

// Whether the top ten shows `player` as his record now stands: his entry (the first of his name)
// with his score, or no entry when his score would not enter the list.
bool TopTenAgrees(const Wrestler& player, const door::TopTenList& list) {
  // The first entry of the name settles the answer, even when a later one would differ.
  for (const door::TopTenEntry& entry : list) {
    if (!IsFree(entry) && NameIs(player.record, entry.name))
      return entry.score == player.record.score;
  }
  // A score of 0 or less earns no place, so being absent is right even when the list has free
  // ones.
  if (player.record.score <= 0) return true;
  // He is rightly absent only if the list is full and nobody on it has less. With 1500 as the
  // lowest listed score, an unlisted wrestler with 1500 agrees, while one with 2000 does not.
  return std::none_of(list.begin(), list.end(), [&](const door::TopTenEntry& entry) {
    return IsFree(entry) || entry.score < player.record.score;
  });
}

// Returns the name a damaged data file was kept under, or "".
std::string RebuildTopTen(const platform::Clock& clock) {
  // The roster is read before the rewrite begins; the lambda then combines those players with the
  // entries the rewrite hands it.
  std::vector<Wrestler> players = ReadPlayers();
  return RewriteTopTen(
      clock, [&](door::TopTenData& data) { data.entries = BestTen(players, data.entries); });
}

// Checks all options before it touches the roster, so a wrong number leaves the record unchanged.
// The top ten is looked at after the correction, because the comparison needs the new score.
int Set(const std::vector<std::string>& args, Terminal& t, const platform::Clock& clock) {
  Parsed parsed = Parse(args, {"--rebuild"}, {"--record", "--weight", "--score"}, 1, 1);
  Correction correction;
  // The game's own ranges: a wrestler starts at 205 lbs and training only adds; a score starts
  // at 0 and a win adds 500, both held at the field's 32767.
  if (parsed.Has("--weight")) {
    // The upper bound keeps the value within 16 bits, so the cast loses nothing; the same holds
    // for the score.
    correction.weight = static_cast<std::int16_t>(
        WholeNumber("--weight", parsed.options["--weight"], game::kStartWeight, INT16_MAX));
  }
  if (parsed.Has("--score")) {
    correction.score =
        static_cast<std::int16_t>(WholeNumber("--score", parsed.options["--score"], 0, INT16_MAX));
  }
  if (!correction.weight && !correction.score) throw UsageError{"set needs --weight or --score"};
  Wrestler player = SetPlayer(PickOf(parsed), correction);
  ShowOne(player, t);
  TopTenState top = ReadTopTen();
  // A missing or damaged top ten gives nothing to compare with, so the command ends here without a
  // rebuild, even when --rebuild was given. The same goes for a list that already agrees, as it
  // may after a change of weight alone.
  if (!top.exists || top.damaged() || TopTenAgrees(player, top.data.entries)) return kExitOk;
  if (parsed.Has("--rebuild")) {
    RebuildTopTen(clock);
    t.out << "Rebuilt the top ten from the roster.\n";
  } else {
    t.out << "The top ten no longer agrees with the roster: run brawlton-sysop topten rebuild "
             "(or give set --rebuild).\n";
  }
  return kExitOk;
}

// Clears the record first and then sees to the top ten. The second step is skipped when another
// record still has the name, when the data file is damaged, or when the name is not listed.
int Delete(const std::vector<std::string>& args, Terminal& t, const platform::Clock& clock) {
  Parsed parsed = Parse(args, {"--yes"}, {"--record"}, 1, 1);
  Pick pick = PickOf(parsed);
  // With --yes the roster is not read beforehand, and DeletePlayer works straight from the name
  // and number as given.
  if (!parsed.Has("--yes")) {
    Wrestler player = PickOne(ReadPlayers(), pick);
    // The roster may change while the question waits for its answer. With the number added to the
    // pick, the deletion is tied to the record that was shown and not merely to its name.
    pick.number = player.number;  // the one the sysop was asked about
    t.out << "Delete " << Shown(player.record.name.Trimmed()) << " (record " << player.number
          << ", weight " << player.record.weight << ", score " << player.record.score << ")? [y/N] "
          << std::flush;
    std::string answer;
    // At the end of the input the answer stays empty, which counts as no. Blanks and case are
    // ignored, so " yes " is accepted, while other words leave the record alone.
    std::getline(t.in, answer);
    answer = text::UpperCase(text::Trim(answer));
    if (answer != "Y" && answer != "YES") {
      // Declining is a normal end: the exit code is the same as after a deletion.
      t.out << "Nothing deleted.\n";
      return kExitOk;
    }
  }
  Wrestler gone = DeletePlayer(pick);
  t.out << "Deleted record " << gone.number << ", " << Shown(gone.record.name.Trimmed()) << ".\n";
  // The list keeps the name while another record still holds it: the entry may be that one's.
  for (const Wrestler& player : ReadPlayers()) {
    if (player.record.name == gone.record.name) return kExitOk;
  }
  const std::string name = gone.record.name.Trimmed();
  TopTenState top = ReadTopTen();
  // A trial on a copy shows whether there is anything to remove, so that the top-ten files are not
  // rewritten for a name they do not hold.
  door::TopTenList list = top.data.entries;
  if (top.damaged() || RemoveEntries(list, name) == 0) return kExitOk;
  // The count comes from the rewrite and not from the trial, since the list may have changed in
  // between. If the name has gone by then, no removal is announced.
  int removed = 0;
  RewriteTopTen(clock,
                [&](door::TopTenData& data) { removed = RemoveEntries(data.entries, name); });
  if (removed > 0) t.out << "Took " << Shown(name) << " off the top ten.\n";
  return kExitOk;
}

// The coloured list as shown on a terminal: the kit's colour and cursor-forward sequences pass,
// every other byte is shown as its CP437 glyph.
std::string AnsiShown(std::string_view line) {
  // Walks the line byte by byte. At an escape it looks ahead to the end of the sequence and copies
  // the whole of it when it is a permitted one; otherwise the escape byte itself is shown as a
  // glyph and the rest follows as ordinary text.
  std::string out;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '\x1b' && i + 1 < line.size() && line[i + 1] == '[') {
      std::size_t end = i + 2;
      // The minus sign is scanned along with the digits, but the test below refuses a sequence
      // that has one. ESC[1;33m and ESC[5C therefore pass, while ESC[2J and ESC[-3C appear as
      // text.
      while (end < line.size() &&
             ((line[end] >= '0' && line[end] <= '9') || line[end] == ';' || line[end] == '-')) {
        ++end;
      }
      if (end < line.size() && (line[end] == 'm' || line[end] == 'C') &&
          line.substr(i + 2, end - i - 2).find('-') == std::string_view::npos) {
        out.append(line.substr(i, end - i + 1));
        // Left on the final letter, since the loop's own step moves past it.
        i = end;
        continue;
      }
    }
    // The cast matters where `char` is signed: a byte above 127 would otherwise arrive as a
    // negative number.
    out += text::Cp437ToUtf8(static_cast<std::uint8_t>(line[i]));
  }
  return out;
}

// The two actions that write come first and return before the file is looked at, so they do not
// stop at a missing or damaged one. Showing the list needs a sound data file, because that file
// names the list to print.
int TopTen(const std::vector<std::string>& args, Terminal& t, const platform::Clock& clock) {
  Parsed parsed = Parse(args, {"--ansi"}, {}, 0, 1);
  const std::string action = parsed.words.empty() ? "" : parsed.words[0];
  if (action == "rebuild") {
    const std::string aside = RebuildTopTen(clock);
    if (!aside.empty()) t.out << "Kept the damaged " << TopTenData() << " as " << aside << ".\n";
    t.out << "Rebuilt the top ten from the roster.\n";
    return kExitOk;
  }
  if (action == "clear") {
    // Only the entries are emptied; the other fields of the data are left as the rewrite supplies
    // them.
    RewriteTopTen(clock, [&](door::TopTenData& data) { data.entries = door::TopTenList{}; });
    t.out << "Started a fresh top ten.\n";
    return kExitOk;
  }
  if (!action.empty()) throw UsageError{"topten takes rebuild or clear"};
  TopTenState top = ReadTopTen();
  if (!top.exists) {
    t.out << "No top-ten list yet.\n";
    return kExitOk;
  }
  if (top.damaged()) throw UsageError{TopTenData() + " is damaged: run check --repair"};
  const std::string file =
      parsed.Has("--ansi") ? door::ColouredListName(top.data.list_name) : top.data.list_name;
  // The data file can be sound while its list is gone, so this is tested separately and answered
  // with the command that writes the list again.
  if (door::FileSize(file) < 0)
    throw UsageError{"the list file " + file + " is missing: run check --repair"};
  for (const std::string& line : door::ReadTextLines(file)) {
    if (parsed.Has("--ansi")) {
      // Each line ends with a colour reset, so a colour left open in the file does not run on into
      // the next line or the sysop's prompt.
      t.out << AnsiShown(line) << "\x1b[0m\n";
    } else {
      t.out << Shown(line) << '\n';
    }
  }
  return kExitOk;
}

// Exactly one word is required, and the same message serves when it is missing and when it is
// neither of the two.
int Seasons(const std::vector<std::string>& args, Terminal& t, const platform::Clock& clock) {
  Parsed parsed = Parse(args, {}, {}, 1, 1, "season takes new or list");
  if (parsed.words[0] == "new") {
    std::string folder = NewSeason(clock);
    t.out << "The last season is kept in " << folder << "/; a new one has begun.\n";
    return kExitOk;
  }
  if (parsed.words[0] != "list") throw UsageError{"season takes new or list"};
  std::vector<std::vector<std::string>> rows;
  for (const Season& season : ListSeasons()) {
    // A season without a champion shows "-" for the name and a blank score, so that a stored 0 is
    // not taken for a result.
    rows.push_back({season.folder, std::to_string(season.wrestlers),
                    season.champion.empty() ? "-" : Shown(season.champion),
                    season.champion.empty() ? "" : Score(season.champion_score)});
  }
  Table(t.out, t.colour, {"Season", "Wrestlers", "Champion", "Score"}, {false, true, false, true},
        rows);
  return kExitOk;
}

// An empty answer means that no date was asked for: a date that cannot be read throws instead.
// `check` and `log` can therefore treat the empty value as "no limit".
std::optional<platform::CalendarDate> SinceOf(const Parsed& parsed) {
  if (!parsed.Has("--since")) return std::nullopt;
  std::optional<platform::CalendarDate> since = ParseIsoDate(parsed.options.at("--since"));
  if (!since) throw UsageError{"--since takes a date as YYYY-MM-DD"};
  return since;
}

int CheckFiles(const std::vector<std::string>& args, Terminal& t, const platform::Clock& clock) {
  Parsed parsed = Parse(args, {"--repair"}, {"--since"}, 0, 0);
  // The date is parsed before Check is entered, so a mistyped one stops the command before a
  // repair has changed anything.
  CheckReport report = Check(clock, parsed.Has("--repair"), SinceOf(parsed));
  if (report.found.empty()) t.out << "All shared files are in order.\n";
  for (const std::string& line : report.found) t.out << "Found: " << Shown(line) << '\n';
  for (const std::string& line : report.repaired) t.out << "Repaired: " << Shown(line) << '\n';
  // The exit code tells what was found, not what is left: a run that mended everything still ends
  // with kExitFound, and the next run shows whether the files are in order.
  return report.found.empty() ? kExitOk : kExitFound;
}

// Turns each log line into a table row. With a date, the errors of that day itself are included.
int Log(const std::vector<std::string>& args, Terminal& t) {
  Parsed parsed = Parse(args, {}, {"--since"}, 0, 0);
  const std::optional<platform::CalendarDate> since = SinceOf(parsed);
  std::vector<std::vector<std::string>> rows;
  for (const LogLine& line : ReadErrorLog()) {
    if (!line.error) {
      // A line that could not be decoded has no date to compare. It is shown with "?" in a full
      // listing and left out when a date was given.
      if (!since) rows.push_back({"?", "", "", Shown(line.text), ""});
      continue;
    }
    const LoggedError& e = *line.error;
    if (since && Before(e.date, *since)) continue;
    // An error without a location is listed as "end of call".
    rows.push_back({IsoDate(e.date), e.time, std::to_string(e.number),
                    std::string(door::ErrorText(e.number)),
                    e.location ? "line " + std::to_string(*e.location) : "end of call"});
  }
  if (rows.empty()) {
    t.out << "No errors logged.\n";
    return kExitOk;
  }
  Table(t.out, t.colour, {"Date", "Time", "Error", "Text", "Where"},
        {false, false, true, false, false}, rows);
  return kExitOk;
}

// The commands: their words, what they do (the text of COMMAND --help) and how they run.
struct Command {
  std::string name;
  std::string usage;  // the words after the program's
  std::string about;
  // One signature for all commands lets RunCommand call them alike; the lambdas in the table drop
  // the clock for those that do not need it.
  std::function<int(const std::vector<std::string>&, Terminal&, const platform::Clock&)> run;
};

// The table is built on first use and kept until the program ends. Find hands out references into
// it, so it must stay unchanged. Its order is the order of the lines in the usage text, and a new
// entry appears there and in the suggestions by itself.
const std::vector<Command>& Commands() {
  static const std::vector<Command> commands = {
      {"players", "players [PART] [--by score|weight|name] [--json]",
       "Every wrestler (or those whose name contains PART, in any case): record, name,\n"
       "nickname, height, age, weight and score; --json writes a JSON array for scripts.\n",
       [](const auto& args, Terminal& t, const auto&) { return Players(args, t); }},
      {"show", "show NAME [--record N]",
       "One wrestler and his place on the top ten. NAME is matched as the door matches a\n"
       "caller's: in upper case, blanks around it ignored.\n",
       [](const auto& args, Terminal& t, const auto&) { return Show(args, t); }},
      {"set", "set NAME [--record N] [--weight N] [--score N] [--rebuild]",
       "Corrects the weight (205 to 32767 lbs) or the score (0 to 32767). Says when the top\n"
       "ten no longer agrees with the roster; --rebuild rebuilds it at once.\n",
       [](const auto& args, Terminal& t, const auto& clock) { return Set(args, t, clock); }},
      {"delete", "delete NAME [--record N] [--yes]",
       "Asks (unless --yes), clears the wrestler's record in place and takes his name off\n"
       "the top ten.\n",
       [](const auto& args, Terminal& t, const auto& clock) { return Delete(args, t, clock); }},
      {"topten", "topten [--ansi] | topten rebuild | topten clear",
       "Shows the list as callers see it (--ansi: the coloured one), rebuilds it from the\n"
       "roster's best ten scores, or starts a fresh one.\n",
       [](const auto& args, Terminal& t, const auto& clock) { return TopTen(args, t, clock); }},
      {"season", "season new | season list",
       "Keeps the roster and the top ten in a folder season-YYYY-MM-DD (-2, -3... for\n"
       "another season begun that day) and starts afresh, or lists the kept seasons.\n",
       [](const auto& args, Terminal& t, const auto& clock) { return Seasons(args, t, clock); }},
      {"check", "check [--repair] [--since YYYY-MM-DD]",
       "Reports what is wrong with the shared files and the errors logged since the last\n"
       "check --repair (or since the date); --repair mends what is safe to mend.\n",
       [](const auto& args, Terminal& t, const auto& clock) { return CheckFiles(args, t, clock); }},
      {"log", "log [--since YYYY-MM-DD]",
       "The error log decoded: date, time, error, its text and where.\n",
       [](const auto& args, Terminal& t, const auto&) { return Log(args, t); }},
      {"league",
       "league init --tag TAG (--hub | --hub-key TAG:KEY --send-to ADDRESS|FOLDER)\n"
       "      --inbound FOLDER [--outbound FOLDER] [--drop-days N] |\n"
       "    league add-member TAG:KEY --send-to ADDRESS|FOLDER | league remove-member TAG |\n"
       "    league export [--force] | league import | league sync [--force] |\n"
       "    league show | league status | league season new",
       "The Brawlton League: this board's signed score packet to the hub, the hub's league\n"
       "table to every member, and its first ten places as BRT1L.BLT and BRT1LG.BLT. init\n"
       "makes the league file and the key pair and prints the key line for the other side;\n"
       "sync exports and imports in one run, for cron. See docs/league.md.\n",
       [](const auto& args, Terminal& t, const auto& clock) { return League(args, t, clock); }},
  };
  return commands;
}

bool AsksForHelp(const std::string& word) { return word == "--help" || word == "-h"; }

// The usage string continues the line after the program's own options, so it must start with the
// command's name and carry no line end of its own.
std::string CommandHelp(const Command& command) {
  return "usage: brawlton-sysop [--dir FOLDER] [--init] " + command.usage + "\n" + command.about;
}

// Names must match exactly, case included. A miss throws instead of returning, so the caller needs
// no test; the message offers the nearest name if NearestWord finds one, and otherwise points to
// --help.
const Command& Find(const std::string& name) {
  for (const Command& command : Commands()) {
    if (command.name == name) return command;
  }
  std::vector<std::string> names;
  for (const Command& command : Commands()) names.push_back(command.name);
  std::optional<std::string> meant = NearestWord(name, names);
  throw UsageError{"unknown command \"" + name + "\"" +
                   (meant ? " (did you mean \"" + *meant + "\"?)" : " (see --help)")};
}

std::string FolderShown() {
  // The variant with an error code does not throw, so a current folder that cannot be read still
  // leaves the message about missing game files intact.
  std::error_code error;
  const fs::path folder = fs::current_path(error);
  return error ? "this folder" : folder.string();
}

}  // namespace

// Takes --dir and its value out wherever they stand: "show --dir doors BOB" leaves "show BOB" and
// the folder "doors". A repeated --dir keeps the last folder. An empty value is refused, as one
// might come from an unset shell variable.
Words SplitDir(const std::vector<std::string>& args) {
  Words words;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] != "--dir") {
      words.rest.push_back(args[i]);
      continue;
    }
    if (i + 1 == args.size() || args[i + 1].empty()) throw UsageError{"--dir needs a folder"};
    words.dir = args[++i];
  }
  return words;
}

// Goes to CP437 and back, so that a control byte within typed text is printed as a glyph while
// ordinary characters survive.
std::string ShownTyped(std::string_view typed) { return Shown(Typed(typed)); }

std::string Usage() {
  std::string text = "usage: brawlton-sysop [--dir FOLDER] [--init] COMMAND [ARGUMENTS]\n";
  for (const Command& command : Commands()) text += "  " + command.usage + "\n";
  return text +
         "\n"
         "  --dir FOLDER  work in FOLDER, the door's folder (the current one without it)\n"
         "  --init        work in a folder that holds none of the game's files yet\n"
         "  -h, --help    show this text (COMMAND --help: that command's), and exit\n"
         "  --version     show the version, and exit\n";
}

// The order of the steps decides what works where: help and version are answered before the folder
// is examined, so they need no game files. The errors caught below all become one message on the
// error stream and the exit code kExitFailed.
int RunCommand(const std::vector<std::string>& given, Terminal terminal,
               const platform::Clock& clock) {
  try {
    std::vector<std::string> args = given;
    // Removed wherever it stands, before the command word is looked for, so the commands' own
    // parsers never meet it.
    const bool init = std::erase(args, std::string("--init")) > 0;
    if (args.empty()) throw UsageError{"no command given (see --help)"};
    const std::string& word = args[0];
    if (AsksForHelp(word) || word == "help") {
      // "help show" gives that command's text, and an unknown name there ends in the same
      // suggestion as an unknown command. "--help" in first place gives the general text whatever
      // follows.
      terminal.out << (word == "help" && args.size() > 1 ? CommandHelp(Find(args[1])) : Usage());
      return kExitOk;
    }
    if (word == "--version") {
      terminal.out << "brawlton-sysop " << BRAWLTON_VERSION << '\n';
      return kExitOk;
    }
    // Looked up before the help test, so an unknown command is reported even when --help follows
    // it.
    const Command& command = Find(word);
    const std::vector<std::string> rest(args.begin() + 1, args.end());
    if (std::any_of(rest.begin(), rest.end(), AsksForHelp)) {
      terminal.out << CommandHelp(command);
      return kExitOk;
    }
    // Without this stop, a command started in the wrong folder would find no roster there and
    // treat it as a new game's folder.
    if (!init && !HoldsGameFiles()) {
      throw UsageError{FolderShown() +
                       " holds none of the game's files (Users.Dat, BRT1.BUL, PLAYER.HLP...): "
                       "name the door's folder with --dir, or give --init to start one here"};
    }
    return command.run(rest, terminal, clock);
  } catch (const UsageError& error) {
    // This message may quote what the sysop typed, in UTF-8, so it takes the way through CP437;
    // the text of a PickError is converted as CP437 straight away.
    terminal.err << "brawlton-sysop: " << ShownTyped(error.message) << '\n';
  } catch (const PickError& error) {
    terminal.err << "brawlton-sysop: " << Shown(error.message) << '\n';
  } catch (const door::RuntimeFault& fault) {
    terminal.err << "brawlton-sysop: " << door::ErrorText(fault.error_number) << " (error "
                 << fault.error_number << ")"
                 << (fault.detail.empty() ? "" : ": " + ShownTyped(fault.detail)) << '\n';
  } catch (const std::exception& error) {  // a file error of the system, out of memory
    terminal.err << "brawlton-sysop: " << ShownTyped(error.what()) << '\n';
  }
  return kExitFailed;
}

}  // namespace sysop
