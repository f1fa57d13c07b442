// The commands of brawlton-sysop. Each parses its own options, runs the operations of
// players.h, topten_files.h, seasons.h, check.h and error_log.h, and writes plain text: texts
// from the shared files are CP437 and are shown as UTF-8 (a control byte shows as its CP437
// glyph, so nothing in a caller's name reaches the sysop's terminal as a control code).
#include "sysop/commands.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <system_error>

#include "door/vantry/files.h"
#include "door/vantry/kit.h"
#include "door/vantry/numbers.h"
#include "door/vantry/vantry.h"
#include "platform/console.h"
#include "sysop/check.h"
#include "sysop/error_log.h"
#include "sysop/players.h"
#include "sysop/seasons.h"
#include "sysop/topten_files.h"

namespace sysop {
namespace {

// The words of one command: its positional words and its options (each with its value, or ""
// for a flag), checked against what the command takes.
struct Parsed {
  std::vector<std::string> words;
  // An option given twice keeps its last value. Test with Has before reading through operator[],
  // which would add an empty entry for an option that was not given.
  std::map<std::string, std::string> options;
  bool Has(const std::string& name) const { return options.count(name) != 0; }
};

// `missing` says what the words lack when there are fewer than `min_words`.
Parsed Parse(const std::vector<std::string>& args, const std::set<std::string>& flags,
             const std::set<std::string>& valued, std::size_t min_words, std::size_t max_words,
             const char* missing = "the wrestler's name is missing") {
  Parsed parsed;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // A lone -- and words with a single dash count as positional words, not options.
    if (arg.size() > 2 && arg.starts_with("--")) {
      if (flags.count(arg)) {
        parsed.options[arg] = "";
      } else if (valued.count(arg)) {
        if (i + 1 == args.size()) throw UsageError{arg + " needs a value"};
        // The next word is the value whatever it looks like, so --score -5 works, and --by --json
        // makes "--json" the value of --by.
        parsed.options[arg] = args[++i];
      } else {
        throw UsageError{"unknown option " + arg};
      }
    } else {
      parsed.words.push_back(arg);
    }
  }
  // Counted only after the loop, so an unknown option or a missing value is reported ahead of a
  // wrong number of words.
  if (parsed.words.size() < min_words) throw UsageError{missing};
  if (parsed.words.size() > max_words)
    throw UsageError{"unexpected \"" + parsed.words.back() + "\""};
  return parsed;
}

// Reads the whole text as a decimal number or throws. An empty text, a leading plus or space, and
// a number too big for long long all fail. The bounds must lie within 32 bits, or the cast at the
// end could change the value.
std::int32_t WholeNumber(const std::string& option, const std::string& text, long long low,
                         long long high) {
  long long value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The end test refuses trailing text: for 12x the parse succeeds with 12 but stops at the x.
  if (error != std::errc() || end != text.data() + text.size() || value < low || value > high) {
    throw UsageError{option + " takes a whole number from " + std::to_string(low) + " to " +
                     std::to_string(high)};
  }
  return static_cast<std::int32_t>(value);
}

std::string Shown(std::string_view cp437) { return platform::Cp437ToUtf8(cp437); }

// A name as the sysop typed it (UTF-8) in the files' character set: each character that has a
// CP437 form becomes that byte; a byte that starts no UTF-8 sequence is taken as it is, so a
// name typed on a CP437 terminal is found too.
std::string Typed(std::string_view utf8) {
  std::string cp437;
  for (std::size_t i = 0; i < utf8.size();) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    // The mask keeps the payload bits of the lead byte: 0x1F for two bytes, 0x0F for three, 0x07
    // for four. For é, the bytes C3 A9 give 3, then 3 * 64 + 0x29 = 0xE9, which becomes the CP437
    // byte 0x82.
    char32_t code = length == 1 ? lead : lead & (0x3F >> (length - 1));
    // Keeps the loop below from reading past the end when the text stops in the middle of a
    // sequence.
    bool whole = length > 1 && i + length <= utf8.size();
    for (std::size_t k = 1; whole && k < length; ++k) {
      const auto next = static_cast<unsigned char>(utf8[i + k]);
      whole = (next & 0xC0) == 0x80;
      code = (code << 6) | (next & 0x3F);
    }
    if (lead < 0x80 || !whole) {
      // Only one byte is used up when a sequence is broken, so the bytes after it are tried again
      // as starts of their own.
      cp437 += utf8[i++];
      continue;
    }
    cp437 += static_cast<char>(platform::UnicodeToCp437(code));
    i += length;
  }
  return cp437;
}

// Needs a Parsed with at least one word, as its callers ensure by passing Parse a minimum of 1.
// Without --record the number stays empty and the pick rests on the name.
Pick PickOf(const Parsed& parsed) {
  Pick pick{Typed(parsed.words.at(0)), std::nullopt};
  if (parsed.Has("--record")) {
    pick.number = WholeNumber("--record", parsed.options.at("--record"), 1, INT32_MAX);
  }
  return pick;
}

// The width of a text as shown: UTF-8 characters, not bytes.
std::size_t Width(std::string_view utf8) {
  // Continuation bytes have the form 10xxxxxx and are skipped, so é, two bytes long, counts as 1.
  return static_cast<std::size_t>(
      std::count_if(utf8.begin(), utf8.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

// Rows of cells with aligned columns; numbers (`right` columns) aligned right. The header is bold
// on a terminal.
void Table(std::ostream& out, bool colour, const std::vector<std::string>& header,
           const std::vector<bool>& right, const std::vector<std::vector<std::string>>& rows) {
  // The widths are sized by the header, so no row may have more cells than it, and `right` needs
  // an entry for each column. Cells must already be UTF-8, or Width miscounts them.
  std::vector<std::size_t> widths(header.size());
  for (std::size_t c = 0; c < header.size(); ++c) widths[c] = Width(header[c]);
  for (const auto& row : rows) {
    for (std::size_t c = 0; c < row.size(); ++c) widths[c] = std::max(widths[c], Width(row[c]));
  }
  auto line = [&](const std::vector<std::string>& cells) {
    std::string text;
    for (std::size_t c = 0; c < cells.size(); ++c) {
      // Cannot go below zero, since each column is as wide as its widest cell, the header
      // included.
      std::string pad(widths[c] - Width(cells[c]), ' ');
      text += (c ? "  " : "") + (right[c] ? pad + cells[c] : cells[c] + pad);
    }
    // Takes off the padding of a left-aligned last column, so lines do not end in blanks.
    return door::TrimRight(text);
  };
  // The bold codes are put around the finished line; inside a cell they would count towards its
  // width and push the columns apart.
  out << (colour ? "\x1b[1m" : "") << line(header) << (colour ? "\x1b[0m" : "") << '\n';
  for (const auto& row : rows) out << line(row) << '\n';
}

std::string Json(std::string_view utf8) {
  std::string out = "\"";
  for (char c : utf8) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
      out += escaped;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

std::string Score(double score) { return door::Trim(door::BlankLedNumber(score)); }

// Narrows the roster by PART, sorts it if asked, then prints it as JSON or as a table. Without
// --by the order is the one ReadPlayers gave.
int Players(const std::vector<std::string>& args, Terminal& t) {
  Parsed parsed = Parse(args, {"--json"}, {"--by"}, 0, 1);
  std::vector<Wrestler> players = ReadPlayers();
  if (!parsed.words.empty()) {
    // PART is brought to the files' character set and to capitals before the search, while the
    // record's name is compared as stored; it may match anywhere in the name.
    const std::string part = door::UpperCase(Typed(parsed.words[0]));
    std::erase_if(players, [&](const Wrestler& player) {
      return player.record.name.Text().find(part) == std::string::npos;
    });
  }
  const std::string by = parsed.Has("--by") ? parsed.options["--by"] : "";
  // Scores and weights run from high to low, names from low to high. The stable sort leaves
  // players with equal values in the order they were read.
  auto order = [&](const Wrestler& a, const Wrestler& b) {
    if (by == "score") return a.record.score > b.record.score;
    if (by == "weight") return a.record.weight > b.record.weight;
    return a.record.name.Text() < b.record.name.Text();
  };
  if (by == "score" || by == "weight" || by == "name") {
    std::stable_sort(players.begin(), players.end(), order);
  } else if (!by.empty()) {
    // Thrown before anything is printed, so a wrong --by never leaves half a listing.
    throw UsageError{"--by takes score, weight or name"};
  }
  if (parsed.Has("--json")) {
    t.out << "[";
    for (std::size_t i = 0; i < players.size(); ++i) {
      const game::PlayerRecord& r = players[i].record;
      // The separator goes before each object, so none trails after the last, which JSON would not
      // allow. With no players the output is just [].
      t.out << (i ? ",\n " : "\n ") << "{\"record\": " << players[i].number
            << ", \"name\": " << Json(Shown(r.name.Trimmed()))
            << ", \"nickname\": " << Json(Shown(r.nickname.Trimmed()))
            << ", \"height\": " << Json(Shown(r.height.Trimmed()))
            << ", \"age\": " << Json(Shown(r.age.Trimmed())) << ", \"weight\": " << r.weight
            << ", \"score\": " << r.score << "}";
    }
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
  Table(t.out, t.colour, {"Record", "Name", "Nickname", "Height", "Age", "Weight", "Score"},
        {true, false, false, false, false, true, true}, rows);
  return kExitOk;
}

// Set uses this as well, on the player SetPlayer returns, so the sysop sees the record as it is
// after the correction.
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

int Show(const std::vector<std::string>& args, Terminal& t) {
  Parsed parsed = Parse(args, {}, {"--record"}, 1, 1);
  Wrestler player = PickOne(ReadPlayers(), PickOf(parsed));
  ShowOne(player, t);
  TopTenState top = ReadTopTen();
  std::string place = "not listed";
  // A damaged list ends the loop before its first turn, so the place stays "not listed". Places
  // count from 1 and entries from 0, hence the n - 1 below.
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

int Set(const std::vector<std::string>& args, Terminal& t) {
  Parsed parsed = Parse(args, {}, {"--record", "--weight", "--score"}, 1, 1);
  Correction correction;
  if (parsed.Has("--weight")) {
    // The bounds passed to WholeNumber are those of 16 bits, so the cast loses nothing: 40000 is
    // refused instead of wrapping to a negative weight.
    correction.weight = static_cast<std::int16_t>(
        WholeNumber("--weight", parsed.options["--weight"], INT16_MIN, INT16_MAX));
  }
  if (parsed.Has("--score")) {
    correction.score = static_cast<std::int16_t>(
        WholeNumber("--score", parsed.options["--score"], INT16_MIN, INT16_MAX));
  }
  if (!correction.weight && !correction.score) throw UsageError{"set needs --weight or --score"};
  ShowOne(SetPlayer(PickOf(parsed), correction), t);
  return kExitOk;
}

// Asks first unless --yes was given, deletes the record, then takes the name off the top ten if no
// other record holds it. The record goes first, so the roster read afterwards shows whether the
// name is still in use.
int Delete(const std::vector<std::string>& args, Terminal& t, const platform::Clock& clock) {
  Parsed parsed = Parse(args, {"--yes"}, {"--record"}, 1, 1);
  Pick pick = PickOf(parsed);
  if (!parsed.Has("--yes")) {
    Wrestler player = PickOne(ReadPlayers(), pick);
    // The roster is not held while the sysop thinks; with the number fixed, DeletePlayer does not
    // have to pick by the name alone in a roster that may have changed.
    pick.number = player.number;  // the one the sysop was asked about
    t.out << "Delete " << Shown(player.record.name.Trimmed()) << " (record " << player.number
          << ", weight " << player.record.weight << ", score " << player.record.score << ")? [y/N] "
          << std::flush;
    std::string answer;
    // At the end of input the answer stays empty and counts as no, so a script without --yes
    // deletes nothing.
    std::getline(t.in, answer);
    answer = door::UpperCase(door::Trim(answer));
    if (answer != "Y" && answer != "YES") {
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
  // A trial on a copy: the files are rewritten only when the name is really there. A damaged list
  // is left as it is.
  door::TopTenList list = top.data.entries;
  if (top.damaged() || RemoveEntries(list, name) == 0) return kExitOk;
  int removed = 0;
  RewriteTopTen(clock,
                [&](door::TopTenData& data) { removed = RemoveEntries(data.entries, name); });
  if (removed > 0) t.out << "Took " << Shown(name) << " off the top ten.\n";
  return kExitOk;
}

// The coloured list as shown on a terminal: the kit's colour and cursor-forward sequences pass,
// every other byte is shown as its CP437 glyph.
std::string AnsiShown(std::string_view line) {
  std::string out;
  for (std::size_t i = 0; i < line.size(); ++i) {
    // ESC [1;33m is copied whole. ESC [2J ends in a letter that is not allowed, so its ESC is
    // shown as a glyph and the rest as plain characters, and the screen is not cleared.
    if (line[i] == '\x1b' && i + 1 < line.size() && line[i + 1] == '[') {
      std::size_t end = i + 2;
      while (end < line.size() &&
             ((line[end] >= '0' && line[end] <= '9') || line[end] == ';' || line[end] == '-')) {
        ++end;
      }
      if (end < line.size() && (line[end] == 'm' || line[end] == 'C') &&
          line.substr(i + 2, end - i - 2).find('-') == std::string_view::npos) {
        out.append(line.substr(i, end - i + 1));
        // Stops on the final letter; the loop's own step then moves past it.
        i = end;
        continue;
      }
    }
    out += platform::Cp437ToUtf8(static_cast<std::uint8_t>(line[i]));
  }
  return out;
}

// With rebuild or clear the files are rewritten; with no word the stored list file is printed, not
// rendered afresh. --ansi chooses the coloured file and has no effect on the other two.
int TopTen(const std::vector<std::string>& args, Terminal& t, const platform::Clock& clock) {
  Parsed parsed = Parse(args, {"--ansi"}, {}, 0, 1);
  const std::string action = parsed.words.empty() ? "" : parsed.words[0];
  if (action == "rebuild" || action == "clear") {
    std::vector<Wrestler> players = action == "rebuild" ? ReadPlayers() : std::vector<Wrestler>{};
    RewriteTopTen(clock, [&](door::TopTenData& data) {
      // Unlike the repair of a damaged list, a rebuild also hands BestTen the present entries.
      // Clear puts an empty list in their place.
      data.entries = action == "rebuild" ? BestTen(players, data.entries) : door::TopTenList{};
    });
    t.out << (action == "rebuild" ? "Rebuilt the top ten from the roster.\n"
                                  : "Started a fresh top ten.\n");
    return kExitOk;
  }
  if (!action.empty()) throw UsageError{"topten takes rebuild or clear"};
  TopTenState top = ReadTopTen();
  if (!top.exists) {
    t.out << "No top-ten list yet.\n";
    return kExitOk;
  }
  // Thrown as a UsageError so that RunCommand prints the message and returns the failure code.
  if (top.damaged()) throw UsageError{TopTenData() + " is damaged: run check --repair"};
  const std::string file =
      parsed.Has("--ansi") ? door::ColouredListName(top.data.list_name) : top.data.list_name;
  if (door::FileSize(file) < 0)
    throw UsageError{"the list file " + file + " is missing: run check --repair"};
  for (const std::string& line : door::ReadTextLines(file)) {
    if (parsed.Has("--ansi")) {
      // The reset at each line's end keeps a colour left open there from running into the next
      // line or the sysop's prompt.
      t.out << AnsiShown(line) << "\x1b[0m\n";
    } else {
      t.out << Shown(line) << '\n';
    }
  }
  return kExitOk;
}

int Seasons(const std::vector<std::string>& args, Terminal& t, const platform::Clock& clock) {
  // Passes its own message because Parse would otherwise complain of a missing wrestler's name.
  Parsed parsed = Parse(args, {}, {}, 1, 1, "season takes new or list");
  if (parsed.words[0] == "new") {
    std::string folder = NewSeason(clock);
    t.out << "The last season is kept in " << folder << "/; a new one has begun.\n";
    return kExitOk;
  }
  if (parsed.words[0] != "list") throw UsageError{"season takes new or list"};
  std::vector<std::vector<std::string>> rows;
  for (const Season& season : ListSeasons()) {
    // A season without a champion shows a dash and a blank score, not a score of 0.
    rows.push_back({season.folder, std::to_string(season.wrestlers),
                    season.champion.empty() ? "-" : Shown(season.champion),
                    season.champion.empty() ? "" : Score(season.champion_score)});
  }
  Table(t.out, t.colour, {"Season", "Wrestlers", "Champion", "Score"}, {false, true, false, true},
        rows);
  return kExitOk;
}

// Gives `check` its first day to count errors from: the date of --since, or the default when the
// option is absent.
platform::CalendarDate SinceOf(const Parsed& parsed, const platform::Clock& clock) {
  if (!parsed.Has("--since")) {
    // A week back by default.
    std::tm day{};
    const platform::CalendarDate today = clock.Today();
    day.tm_year = today.year - 1900;
    day.tm_mon = today.month - 1;
    // May be zero or negative; mktime carries it into the month before. For 3 March the day is -4,
    // which becomes 24 February in a common year.
    day.tm_mday = today.day - 7;
    // Noon leaves room for a daylight-saving shift of an hour, which at midnight could move the
    // result to the neighbouring date.
    day.tm_hour = 12;
    std::mktime(&day);
    return {day.tm_year + 1900, day.tm_mon + 1, day.tm_mday};
  }
  std::optional<platform::CalendarDate> since = ParseIsoDate(parsed.options.at("--since"));
  if (!since) throw UsageError{"--since takes a date as YYYY-MM-DD"};
  return *since;
}

int CheckFiles(const std::vector<std::string>& args, Terminal& t, const platform::Clock& clock) {
  Parsed parsed = Parse(args, {"--repair"}, {"--since"}, 0, 0);
  CheckReport report = Check(clock, parsed.Has("--repair"), SinceOf(parsed, clock));
  if (report.found.empty()) t.out << "All shared files are in order.\n";
  for (const std::string& line : report.found) t.out << "Found: " << Shown(line) << '\n';
  for (const std::string& line : report.repaired) t.out << "Repaired: " << Shown(line) << '\n';
  // Findings decide the exit code even when --repair has mended them; a second run tells whether
  // anything is left.
  return report.found.empty() ? kExitOk : kExitFound;
}

// Unlike `check`, this has no default date: without --since the whole log is shown.
int Log(const std::vector<std::string>& args, Terminal& t) {
  Parsed parsed = Parse(args, {}, {"--since"}, 0, 0);
  std::optional<platform::CalendarDate> since;
  if (parsed.Has("--since")) {
    since = ParseIsoDate(parsed.options["--since"]);
    if (!since) throw UsageError{"--since takes a date as YYYY-MM-DD"};
  }
  std::vector<std::vector<std::string>> rows;
  for (const LogLine& line : ReadErrorLog()) {
    if (!line.error) {
      // A line that could not be read as an error is shown with a question mark for its date. With
      // --since it is left out, as it has no date to compare.
      if (!since) rows.push_back({"?", "", "", Shown(line.text), ""});
      continue;
    }
    const LoggedError& e = *line.error;
    if (since && Before(e.date, *since)) continue;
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

}  // namespace

// Takes --dir out wherever it stands, before or after the command, so the commands do not see it
// and Parse does not refuse it. Given twice, the last folder counts; the other words keep their
// order.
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

// The way through CP437 and back turns control characters in the sysop's own words into glyphs, so
// an error message that quotes them sends no control codes to the terminal.
std::string ShownTyped(std::string_view typed) { return Shown(Typed(typed)); }

std::string Usage() {
  return "usage: brawlton-sysop [--dir FOLDER] COMMAND\n"
         "  players [PART] [--by score|weight|name] [--json]\n"
         "  show NAME [--record N]\n"
         "  set NAME [--record N] [--weight N] [--score N]\n"
         "  delete NAME [--record N] [--yes]\n"
         "  topten [--ansi] | topten rebuild | topten clear\n"
         "  season new | season list\n"
         "  check [--repair] [--since YYYY-MM-DD]\n"
         "  log [--since YYYY-MM-DD]\n";
}

// Runs one command and turns the exceptions caught below into a line on `err` and the failure
// code. The commands can therefore throw from any depth instead of passing errors back.
int RunCommand(const std::vector<std::string>& args, Terminal terminal,
               const platform::Clock& clock) {
  try {
    if (args.empty()) throw UsageError{"no command given (see --help)"};
    const std::string& command = args[0];
    // Relies on the test for an empty `args` above; without it, begin() + 1 would lie past the
    // end.
    const std::vector<std::string> rest(args.begin() + 1, args.end());
    if (command == "--help" || command == "help") {
      terminal.out << Usage();
      return kExitOk;
    }
    if (command == "players") return Players(rest, terminal);
    if (command == "show") return Show(rest, terminal);
    if (command == "set") return Set(rest, terminal);
    if (command == "delete") return Delete(rest, terminal, clock);
    if (command == "topten") return TopTen(rest, terminal, clock);
    if (command == "season") return Seasons(rest, terminal, clock);
    if (command == "check") return CheckFiles(rest, terminal, clock);
    if (command == "log") return Log(rest, terminal);
    throw UsageError{"unknown command \"" + command + "\" (see --help)"};
  } catch (const UsageError& error) {
    // A usage message may quote what the sysop typed, so it goes through ShownTyped. The PickError
    // text below is treated as already CP437 and is only converted for display.
    terminal.err << "brawlton-sysop: " << ShownTyped(error.message) << '\n';
  } catch (const PickError& error) {
    terminal.err << "brawlton-sysop: " << Shown(error.message) << '\n';
  } catch (const door::RuntimeFault& fault) {
    terminal.err << "brawlton-sysop: " << door::ErrorText(fault.error_number) << " (error "
                 << fault.error_number << ")\n";
  } catch (const std::exception& error) {  // a file error of the system, out of memory
    terminal.err << "brawlton-sysop: " << ShownTyped(error.what()) << '\n';
  }
  return kExitFailed;
}

}  // namespace sysop
