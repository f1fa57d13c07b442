// brawlton-sysop's commands against small fixture folders (none, one player, a full top ten, a
// damaged roster, a damaged BRT1.BUL, temporary files left behind), run in-process on a fixed
// clock: the exit code, the words that matter in the answer, and every file of the folder byte
// for byte afterwards.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <sstream>

#include "door/vantry/topten.h"
#include "platform/sim/sim.h"
#include "support/play_folder.h"
#include "support/shared_files.h"
#include "sysop/check.h"
#include "sysop/commands.h"
#include "sysop/players.h"

namespace {

namespace fs = std::filesystem;
using Files = std::map<std::string, std::string>;  // a folder: file name -> bytes

// Expected names are spelled out from this day and time: the season folders hold 2026-12-24 and
// the damaged file kept aside ends in 20261224-103000. A change here must be made there too.
const platform::CalendarDate kToday{2026, 12, 24};
const platform::TimeOfDay kNow{10, 30, 0, 0};

// The three top-ten files of `entries` as the kit writes them at `time`.
void PutTopTen(Files& files, const door::TopTenList& entries, platform::TimeOfDay time = kNow) {
  door::TopTenFiles rendered = door::RenderTopTen({"BRT1.BLT", entries}, "Brawlton", kToday, time);
  files["BRT1.BUL"] = rendered.data;
  files["BRT1.BLT"] = rendered.plain;
  files["BRT1G.BLT"] = rendered.coloured;
}

// Places without an entry keep their empty value, the same as in the TopTenList{} that a cleared
// list is compared with. The entries must come best first and be no more than the list has places,
// since they are copied as they stand.
door::TopTenList List(const std::vector<std::pair<double, std::string>>& entries) {
  door::TopTenList list{};
  for (std::size_t i = 0; i < entries.size(); ++i) list[i] = {entries[i].first, entries[i].second};
  return list;
}

using support::Player;

// Twelve wrestlers, the best ten on the list under the names their callers typed.
std::vector<game::PlayerRecord> Twelve() {
  // Player i is record i, at index i - 1, with a score of 100 * i. So the scores rise with the
  // record number: roster[11] is Player 12 with 1200, the best, and Players 1 and 2 with 100 and
  // 200 fall short of the list.
  std::vector<game::PlayerRecord> roster;
  for (int i = 1; i <= 12; ++i) {
    roster.push_back(
        Player("Player " + std::to_string(i), 260, static_cast<std::int16_t>(100 * i)));
  }
  return roster;
}
// Players 12 down to 3 (the fixture's list), less `without`: its place below moves up.
door::TopTenList TwelvesList(int without = 0) {
  // Leaving out 0 leaves out nobody. Leaving out 11 gives nine entries, 12, 10, 9 and so on down
  // to 3, with the last place empty: Player 2 is not brought in to fill it.
  std::vector<std::pair<double, std::string>> entries;
  for (int i = 12; i >= 3; --i) {
    if (i != without) entries.push_back({100.0 * i, "Player " + std::to_string(i)});
  }
  return List(entries);
}

// A folder without any file is refused by the commands that work on one, so a case that runs such
// a command here has to pass --init.
Files Empty() { return {}; }
// Her score of 1500 is on no list, as there are no top-ten files. A check does not count that as a
// fault, so cases built on this folder find only what they add to it.
Files OnePlayer() { return {{"Users.Dat", support::RosterBytes({Player("Ann Lee", 260, 1500)})}}; }
Files FullTopTen() {
  // The list is rendered for 9:00 and not for the clock's 10:30, so whatever the rendering takes
  // from the time tells files left alone from files that a command has written anew.
  Files files{{"Users.Dat", support::RosterBytes(Twelve())}};
  PutTopTen(files, TwelvesList(), {9, 0, 0, 0});
  return files;
}
Files DamagedRoster() {
  // Two separate faults: records 1 and 3 hold one name but for the case of its letters, and seven
  // bytes follow the last whole record.
  return {{"Users.Dat", support::RosterBytes({Player("Ann Lee", 260, 1500), Player("Bob", 210, 0),
                                              Player("ANN LEE", 200, 0)}) +
                            "PARTIAL"}};
}
Files DamagedTopTen() {
  Files files = OnePlayer();
  files["BRT1.BUL"] = "BRT1.BLT\r\n 0 ,NO NAME\r\n";  // two lines of eleven
  return files;
}
// A damaged data file as the repair keeps it aside, on the tests' day and time.
void KeepAside(Files& f) { f["BRT1.BUL.20261224-103000"] = f["BRT1.BUL"]; }
// The number after the file's name is a process id. This is the test's own, so its process is
// alive while the repair looks, and the file must stay as a replacement still in progress.
std::string LiveTemp() { return "BRT1.BUL." + std::to_string(::getpid()) + ".7.tmp"; }
Files TempFiles() {
  // Of the three temporary files only the first may go: it belongs to one of the door's files and
  // its process is gone. The second is named for no file of the door's, and the third has a live
  // process.
  Files files = OnePlayer();
  files["Users.Dat.999999999.3.tmp"] = "left by a door that is gone";
  files["notes.20240101.1.tmp"] = "the sysop's own, named like a staged copy";
  files[LiveTemp()] = "a replacement in progress";
  return files;
}

// Names may hold a folder, as in season-2026-12-24/Users.Dat, so the parent is made before the
// file is written.
void Write(const support::PlayFolder& folder, const Files& files) {
  for (const auto& [name, bytes] : files) {
    fs::create_directories(folder.PathOf(name).parent_path());
    folder.WriteFile(name, bytes);
  }
}

// Every file under the folder but the top ten's lock file (created empty by whoever locks).
Files Read(const fs::path& folder) {
  // Files in subfolders are kept under their path from the top folder, which lets one map describe
  // the season folders too. Only regular files are recorded, not the folders themselves.
  Files files;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    const std::string name = fs::relative(entry.path(), folder).string();
    if (entry.is_regular_file() && name != "BRT1.LCK")
      files[name] = support::FileBytes(entry.path());
  }
  return files;
}

// One run of the command. `change` is applied to a copy of the fixture, so it states only what the
// command must alter, and all else must stay as it was. The last two fields have defaults, so most
// cases end at `change`; a case that sets `unsaid` has to give `typed` as well, if only as "".
struct Case {
  const char* what;
  std::function<Files()> fixture;
  std::vector<std::string> args;
  int exit_code;
  std::vector<std::string> said;         // texts of the answer (stdout, then stderr)
  std::function<void(Files&)> change;    // the fixture as it must be afterwards
  std::string typed = "";                // standard input
  std::vector<std::string> unsaid = {};  // texts the answer must not hold
};

// Leaves the expected files equal to the fixture, so the command may not alter, add or remove any
// file that Read sees.
void Unchanged(Files&) {}

TEST(SysopCommands, EachCommandOnEachKindOfFolder) {
  // The exit codes follow one pattern: 0 for a command carried out, also for a deletion declined
  // at the prompt, 2 for one refused, and 1 for a check that found something, even when it
  // repaired all of it.
  const Case cases[] = {
      {"players of no roster", Empty, {"players", "--init"}, 0, {"Record  Name"}, Unchanged},
      {"players as JSON: age a number, or null when the field holds none",
       [] {
         // Bob's age field holds "xx", which is no number, so the JSON must give null and not 0 or
         // the raw text.
         return Files{
             {"Users.Dat", support::RosterBytes({Player("Ann Lee", 260, 1500),
                                                 Player("Bob", 205, 0, "B", "5'", "xx")})}};
       },
       {"players", "--json"},
       0,
       {R"("age": 30, "weight": 260)", R"("age": null, "weight": 205)"},
       Unchanged},
      {"players as JSON",
       OnePlayer,
       {"players", "--json"},
       0,
       {R"({"record": 1, "name": "ANN LEE", "nickname": "THE TESTER", "height": "6'0''", )"
        R"("age": 30, "weight": 260, "score": 1500})"},
       Unchanged},
      {"players sorted and filtered",
       FullTopTen,
       {"players", "--by", "score", "player 1"},
       0,
       {"Record  Name       Nickname    Height  Age  Weight  Score\n"
        "    12  PLAYER 12  THE TESTER  6'0''   30      260   1200\n"
        "    11  PLAYER 11  THE TESTER  6'0''   30      260   1100\n"
        "    10  PLAYER 10  THE TESTER  6'0''   30      260   1000\n"
        "     1  PLAYER 1   THE TESTER  6'0''   30      260    100\n"},
       Unchanged},
      {"show by the door's name rule",
       FullTopTen,
       {"show", "  player 11  "},
       0,
       {"Score:     1100", "Top ten:   place 2 with 1100"},
       Unchanged},
      {"show of a name typed in UTF-8",
       [] {
         // The roster holds CP437, where 0x82 is é and 0x9A is Ü, while the name is typed in
         // UTF-8, so it has to be converted before the two can match. Capitals are made of plain
         // letters only: the é stays small in "JOSé Ü".
         return Files{{"Users.Dat", support::RosterBytes({Player("Jos\x82 \x9A", 260, 1500)})}};
       },
       {"show", "José Ü"},
       0,
       {"Name:      JOSé Ü\n"},
       Unchanged},
      {"show of nobody",
       OnePlayer,
       {"show", "Nobody"},
       2,
       {"no wrestler is named \"Nobody\""},
       Unchanged},
      {"set",
       OnePlayer,
       {"set", "ann lee", "--weight", "205", "--score", "32767"},
       0,
       {"Weight:    205"},
       [](Files& f) { f["Users.Dat"] = support::RosterBytes({Player("Ann Lee", 205, 32767)}); },
       "",
       {"top ten"}},
      {"set of a score the list shows otherwise says so",
       FullTopTen,
       {"set", "Player 12", "--score", "32767"},
       0,
       {"The top ten no longer agrees with the roster: run brawlton-sysop topten rebuild"},
       [](Files& f) {
         // Player 12 stays on the list with 1200 while his record now says 32767. Without
         // --rebuild the command writes the roster alone and only tells the sysop that the two
         // disagree.
         std::vector<game::PlayerRecord> roster = Twelve();
         roster[11].score = 32767;
         f["Users.Dat"] = support::RosterBytes(roster);
       }},
      {"set of an unlisted score that now enters the list says so",
       FullTopTen,
       {"set", "Player 1", "--score", "1000"},
       0,
       {"no longer agrees"},
       [](Files& f) {
         // Player 1 is not listed, but 1000 beats the 300 in tenth place, so a rebuild would now
         // bring him in. That is a disagreement too, though no listed score has changed.
         std::vector<game::PlayerRecord> roster = Twelve();
         roster[0].score = 1000;
         f["Users.Dat"] = support::RosterBytes(roster);
       }},
      {"set of an unlisted score below the list is quiet",
       FullTopTen,
       {"set", "Player 1", "--score", "200"},
       0,
       {"Score:     200"},
       [](Files& f) {
         // 200 stays below the 300 in tenth place, so a rebuild would give the same list and the
         // answer must not mention the top ten.
         std::vector<game::PlayerRecord> roster = Twelve();
         roster[0].score = 200;
         f["Users.Dat"] = support::RosterBytes(roster);
       },
       "",
       {"top ten"}},
      {"set --rebuild rebuilds the list at once",
       FullTopTen,
       {"set", "Player 3", "--score", "0", "--rebuild"},
       0,
       {"Rebuilt the top ten from the roster."},
       [](Files& f) {
         // With Player 3 down to 0, the tenth place goes to the next best record, Player 2 with
         // 200.
         std::vector<game::PlayerRecord> roster = Twelve();
         roster[2].score = 0;
         f["Users.Dat"] = support::RosterBytes(roster);
         // The names already on the list keep the form their callers typed. Player 2 was not on
         // it, so his name can only come from the roster, which holds it in capitals.
         PutTopTen(f, List({{1200, "Player 12"},
                            {1100, "Player 11"},
                            {1000, "Player 10"},
                            {900, "Player 9"},
                            {800, "Player 8"},
                            {700, "Player 7"},
                            {600, "Player 6"},
                            {500, "Player 5"},
                            {400, "Player 4"},
                            {200, "PLAYER 2"}}));
       }},
      {"set of a negative weight",
       OnePlayer,
       {"set", "Ann Lee", "--weight", "-40"},
       2,
       {"--weight takes a whole number from 205 to 32767"},
       Unchanged},
      {"set of a weight under a new wrestler's",
       OnePlayer,
       {"set", "Ann Lee", "--weight", "204"},
       2,
       {"--weight takes a whole number from 205 to 32767"},
       Unchanged},
      {"set of a negative score",
       OnePlayer,
       {"set", "Ann Lee", "--score", "-1"},
       2,
       {"--score takes a whole number from 0 to 32767"},
       Unchanged},
      {"set past the field",
       OnePlayer,
       {"set", "Ann Lee", "--score", "32768"},
       2,
       {"--score takes a whole number from 0 to 32767"},
       Unchanged},
      {"set of one of two records of one name",
       DamagedRoster,
       {"set", "Ann Lee", "--score", "1"},
       2,
       {"2 records hold \"Ann Lee\" (1, 3): choose one with --record N"},
       Unchanged},
      {"set picked by record",
       DamagedRoster,
       {"set", "Ann Lee", "--record", "3", "--score", "1"},
       0,
       {"Score:     1"},
       [](Files& f) {
         // Only the third record changes, although the first has the same name. The partial record
         // at the end stays as it is: cutting it off is left to check --repair.
         f["Users.Dat"] = support::RosterBytes({Player("Ann Lee", 260, 1500), Player("Bob", 210, 0),
                                                Player("ANN LEE", 200, 1)}) +
                          "PARTIAL";
       }},
      {"delete declined",
       OnePlayer,
       {"delete", "Ann Lee"},
       0,
       {"? [y/N] ", "Nothing deleted."},
       Unchanged,
       "n\n"},
      {"delete clears the record in place and takes the name off the list",
       FullTopTen,
       {"delete", "PLAYER 11", "--yes"},
       0,
       {"Deleted record 11", "off the top ten"},
       [](Files& f) {
         // The record is overwritten and not removed, so Player 12 keeps record number 12. The
         // list closes up to nine entries without taking in Player 2, since a deletion does not
         // rebuild it.
         std::vector<game::PlayerRecord> roster = Twelve();
         roster[10] = sysop::ClearedRecord();
         f["Users.Dat"] = support::RosterBytes(roster);
         PutTopTen(f, TwelvesList(11));
       }},
      {"delete confirmed",
       OnePlayer,
       {"delete", "Ann Lee"},
       0,
       {"Deleted record 1"},
       [](Files& f) { f["Users.Dat"] = support::RosterBytes({sysop::ClearedRecord()}); },
       "y\n"},
      {"topten shows the plain list",
       FullTopTen,
       {"topten"},
       0,
       {"                           Brawlton Top Ten Scores\n",
        "           1. Player 12                                    1200\n"},
       Unchanged},
      {"topten --ansi",
       FullTopTen,
       {"topten", "--ansi"},
       0,
       {"\x1b[1;31;40m\x1b[11C 1. Player 12\x1b[1;31;40m\x1b[36C1200\x1b[0m\n", "\u2550\u2550"},
       Unchanged},
      {"topten without its list file",
       [] {
         // BRT1.BUL still holds the whole list, but the command shows the list file itself. It
         // neither draws the list from the data file nor writes the missing file; it points to the
         // repair.
         Files files = FullTopTen();
         files.erase("BRT1.BLT");
         return files;
       },
       {"topten"},
       2,
       {"the list file BRT1.BLT is missing: run check --repair"},
       Unchanged},
      {"topten rebuild keeps the names as typed",
       FullTopTen,
       {"topten", "rebuild"},
       0,
       {},
       [](Files& f) { PutTopTen(f, TwelvesList()); }},
      {"topten rebuild of an unlisted roster",
       OnePlayer,
       {"topten", "rebuild"},
       0,
       {},
       [](Files& f) {
         // All three files are made from nothing. With no earlier list to give the name as typed,
         // the roster's capitals are used.
         PutTopTen(f, List({{1500, "ANN LEE"}}));
       }},
      {"topten clear",
       FullTopTen,
       {"topten", "clear"},
       0,
       {},
       [](Files& f) { PutTopTen(f, door::TopTenList{}); }},
      {"season new",
       FullTopTen,
       {"season", "new"},
       0,
       {"season-2026-12-24/"},
       [](Files& f) {
         // The copies are taken before the roster is emptied and the list cleared, so the season
         // folder must hold the old bytes, including the list as rendered for 9:00.
         for (const char* name : {"Users.Dat", "BRT1.BUL", "BRT1.BLT", "BRT1G.BLT"}) {
           f[std::string("season-2026-12-24/") + name] = f[name];
         }
         f["Users.Dat"] = "";
         PutTopTen(f, door::TopTenList{});
       }},
      {"season new twice in a day gets a folder of its own",
       [] {
         // The folder of the first season stays among the expected files, so the second must leave
         // it untouched and take the suffix -2.
         Files files = FullTopTen();
         files["season-2026-12-24/Users.Dat"] = "";
         return files;
       },
       {"season", "new"},
       0,
       {"season-2026-12-24-2/"},
       [](Files& f) {
         for (const char* name : {"Users.Dat", "BRT1.BUL", "BRT1.BLT", "BRT1G.BLT"}) {
           f[std::string("season-2026-12-24-2/") + name] = f[name];
         }
         f["Users.Dat"] = "";
         PutTopTen(f, door::TopTenList{});
       }},
      {"season list in order of date and number",
       [] {
         // The suffix counts as a number: -2 comes before -10, where an order by text would put
         // -10 first. The folder that ends in -x has no number and gets no row here. The season
         // folders alone are enough for the game's folder to be accepted.
         return Files{{"season-2026-12-24-10/Users.Dat", ""},
                      {"season-2026-12-24-2/Users.Dat", ""},
                      {"season-2026-12-24/Users.Dat", ""},
                      {"season-2026-11-30/Users.Dat", ""},
                      {"season-2026-12-24-x/Users.Dat", ""}};
       },
       {"season", "list"},
       0,
       {"Season                Wrestlers  Champion  Score\n"
        "season-2026-11-30             0  -\n"
        "season-2026-12-24             0  -\n"
        "season-2026-12-24-2           0  -\n"
        "season-2026-12-24-10          0  -\n"},
       Unchanged},
      {"check of a sound folder",
       FullTopTen,
       {"check"},
       0,
       {"All shared files are in order."},
       Unchanged},
      {"check of a damaged roster",
       DamagedRoster,
       {"check", "--repair"},
       1,
       {"Found: Users.Dat ends in a partial record of 7 bytes after record 3",
        "Found: records 1, 3 hold one name, \"ANN LEE\"",
        "Repaired: cut the partial record off Users.Dat"},
       [](Files& f) { f["Users.Dat"].resize(3 * game::kRecordSize); }},
      {"check of a damaged BRT1.BUL",
       DamagedTopTen,
       {"check", "--repair"},
       1,
       {"Found: BRT1.BUL is damaged", "Repaired: rebuilt BRT1.BUL"},
       [](Files& f) {
         // This has to come before PutTopTen, which replaces the damaged bytes that the copy must
         // hold.
         KeepAside(f);
         PutTopTen(f, List({{1500, "ANN LEE"}}));
       }},
      {"check without --repair changes nothing",
       DamagedTopTen,
       {"check"},
       1,
       {"Found: BRT1.BUL is damaged"},
       Unchanged},
      {"check of a BRT1.BUL that names no list file",
       [] {
         Files files = OnePlayer();
         PutTopTen(files, List({{1500, "Ann Lee"}}));
         files["BRT1.BUL"].replace(0, files["BRT1.BUL"].find('\r'), "");
         files.erase("BRT1.BLT");
         files.erase("BRT1G.BLT");
         return files;
       },
       {"check", "--repair"},
       1,
       {"Found: BRT1.BUL is damaged (names no list file on line 1)", "Repaired: rebuilt BRT1.BUL"},
       [](Files& f) {
         KeepAside(f);
         PutTopTen(f, List({{1500, "ANN LEE"}}));
       }},
      {"check of a BRT1.BUL with a control character in a name",
       [] {
         Files files = OnePlayer();
         PutTopTen(files, List({{1500, "Ann\x1b[2JLee"}}));
         return files;
       },
       {"check", "--repair"},
       1,
       {"Found: BRT1.BUL is damaged (has a control character on line 2)",
        "Repaired: rebuilt BRT1.BUL"},
       [](Files& f) {
         KeepAside(f);
         PutTopTen(f, List({{1500, "ANN LEE"}}));
       }},
      {"check of a BRT1.BUL past the 64 KiB the door reads",
       [] {
         // 70 KiB in front of a sound list make the file longer than the limit. The copy kept
         // aside must still hold every byte, not just the part that the door would read.
         Files files = OnePlayer();
         PutTopTen(files, List({{1500, "Ann Lee"}}));
         files["BRT1.BUL"] = std::string(70 * 1024, 'L') + files["BRT1.BUL"];
         return files;
       },
       {"check", "--repair"},
       1,
       {"Found: BRT1.BUL is damaged", "Repaired: rebuilt BRT1.BUL"},
       [](Files& f) {
         KeepAside(f);
         PutTopTen(f, List({{1500, "ANN LEE"}}));
       }},
      {"topten of a BRT1.BUL that names no list file",
       [] {
         // BRT1.BLT is there and could be shown, but the data file does not name it. The command
         // stops and changes nothing, since repairs are left to check.
         Files files = OnePlayer();
         PutTopTen(files, List({{1500, "Ann Lee"}}));
         files["BRT1.BUL"].replace(0, files["BRT1.BUL"].find('\r'), "");
         return files;
       },
       {"topten"},
       2,
       {"brawlton-sysop: BRT1.BUL is damaged: run check --repair"},
       Unchanged},
      {"check of temporary files",
       TempFiles,
       {"check", "--repair"},
       1,
       {"Found: a temporary file left behind: Users.Dat.999999999.3.tmp",
        "Repaired: removed Users.Dat.999999999.3.tmp"},
       [](Files& f) { f.erase("Users.Dat.999999999.3.tmp"); }},
      {"check of a list that is not the data file's",
       [] {
         // The new name has the same length as the old and goes into the plain list alone, so that
         // file no longer matches BRT1.BUL, which still says Player 3. Cutting the roster to 11
         // records adds a second fault.
         Files files = FullTopTen();
         files["BRT1.BLT"].replace(files["BRT1.BLT"].find("Player 3"), 8, "Player X");
         files["Users.Dat"].resize(11 * game::kRecordSize);  // PLAYER 12 has no record
         return files;
       },
       {"check", "--repair"},
       1,
       {"Found: the top ten lists \"Player 12\", who has no roster record",
        "Found: the list files BRT1.BLT and BRT1G.BLT do not match BRT1.BUL",
        "Repaired: took the names without a record off the top ten"},
       [](Files& f) {
         // Player 12 is taken off and the other nine keep their places in order, without a rebuild
         // that would add Player 2. Writing the files again also puts "Player 3" back in the plain
         // list.
         f["Users.Dat"].resize(11 * game::kRecordSize);
         PutTopTen(f, TwelvesList(12));
       }},
      {"check of a top-ten score its wrestler's record does not hold",
       [] {
         Files files = FullTopTen();
         // The list says 1200 and record 12 says 32767. Unlike a name without a record, this is
         // mended by a rebuild from the roster.
         std::vector<game::PlayerRecord> roster = Twelve();
         roster[11].score = 32767;
         files["Users.Dat"] = support::RosterBytes(roster);
         return files;
       },
       {"check", "--repair"},
       1,
       {"Found: the top ten lists \"Player 12\" with 1200, but record 12 holds a score of 32767",
        "Repaired: rebuilt the top ten from the roster"},
       [](Files& f) {
         // The roster is believed over the list, so it stays as the fixture made it. Player 12 was
         // first already, so only the score in list[0] changes, and his name stays as typed.
         std::vector<game::PlayerRecord> roster = Twelve();
         roster[11].score = 32767;
         f["Users.Dat"] = support::RosterBytes(roster);
         door::TopTenList list = TwelvesList();
         list[0].score = 32767;
         PutTopTen(f, list);
       }},
      {"check counts every logged error before any repair",
       [] {
         // There is no BRT1.CHK yet, so nothing counts as seen and even an error from 2020 is
         // reported. The log writes its dates with the month first.
         Files files = OnePlayer();
         files["VANTRY.ERR"] = "Vantry: ERROR #  53  in Line 0  ON 12-01-2020 AT 09:00:00\r\n";
         return files;
       },
       {"check"},
       1,
       {"VANTRY.ERR holds 1 error (see brawlton-sysop log; check --repair marks them seen)"},
       Unchanged},
      {"check --repair notes the newest error as seen",
       [] {
         // The newest error stands on the first line, so the repair has to compare the dates and
         // cannot just take the last line of the log. The log itself is left as it is; the mark
         // goes into BRT1.CHK.
         Files files = OnePlayer();
         files["VANTRY.ERR"] =
             "Vantry: ERROR #  57  ON 12-23-2026 AT 23:59:59\r\n"
             "Vantry: ERROR #  53  in Line 0  ON 12-01-2026 AT 09:00:00\r\n";
         return files;
       },
       {"check", "--repair"},
       1,
       {"holds 2 errors", "Repaired: noted the errors logged up to 2026-12-23 23:59:59"},
       [](Files& f) { f["BRT1.CHK"] = "2026-12-23 23:59:59\r\n"; }},
      {"check after a repair: only the errors logged since count",
       [] {
         // The mark and the first error have the same second, 10:00:00, and that error counts as
         // seen. The one logged a second later is the only one reported.
         Files files = OnePlayer();
         files["BRT1.CHK"] = "2026-12-23 10:00:00\r\n";
         files["VANTRY.ERR"] =
             "Vantry: ERROR #  53  in Line 0  ON 12-23-2026 AT 10:00:00\r\n"
             "Vantry: ERROR #  57  ON 12-23-2026 AT 10:00:01\r\n";
         return files;
       },
       {"check"},
       1,
       {"VANTRY.ERR holds 1 error logged after 2026-12-23 10:00:00"},
       Unchanged},
      {"check after a repair that saw every error",
       [] {
         // The only error falls exactly on the mark, so nothing is left to report and the check
         // exits with 0.
         Files files = OnePlayer();
         files["BRT1.CHK"] = "2026-12-23 10:00:00\r\n";
         files["VANTRY.ERR"] = "Vantry: ERROR #  53  in Line 0  ON 12-23-2026 AT 10:00:00\r\n";
         return files;
       },
       {"check"},
       0,
       {"All shared files are in order."},
       Unchanged},
      {"check of the error log",
       [] {
         // Here --since sets the limit: the error of 1 December falls before 2 December and is
         // left out, the one of 23 December counts.
         Files files = OnePlayer();
         files["VANTRY.ERR"] =
             "Vantry: ERROR #  53  in Line 0  ON 12-01-2026 AT 09:00:00\r\n"
             "Vantry: ERROR #  57  ON 12-23-2026 AT 23:59:59\r\n";
         return files;
       },
       {"check", "--since", "2026-12-02"},
       1,
       {"VANTRY.ERR holds 1 error since 2026-12-02"},
       Unchanged},
      {"check of a long error log finds its last lines",
       [] {
         // More than 1 MiB of errors from 2020 comes before the one that counts. A check that read
         // only the first part of the log would report none.
         Files files = OnePlayer();
         std::string old;
         while (old.size() <= (std::size_t{1} << 20)) {
           old += "Vantry: ERROR #  53  in Line 0  ON 01-01-2020 AT 09:00:00\r\n";
         }
         files["VANTRY.ERR"] = old + "Vantry: ERROR #  57  ON 12-23-2026 AT 23:59:59\r\n";
         return files;
       },
       {"check", "--since", "2026-12-02"},
       1,
       {"VANTRY.ERR holds 1 error since 2026-12-02"},
       Unchanged},
      {"log",
       [] {
         Files files;
         files["VANTRY.ERR"] =
             "Vantry: ERROR #  53  in Line 0  ON 12-01-2026 AT 09:00:00\r\n"
             "Vantry: ERROR #  57  ON 12-23-2026 AT 23:59:59\r\n"
             "\x1b[2Jnot ours\r\n";
         return files;
       },
       {"log"},
       0,
       {"Date        Time      Error  Text              Where\n"
        "2026-12-01  09:00:00     53  File not found    line 0\n"
        "2026-12-23  23:59:59     57  Device I/O Error  end of call\n"
        "?                            \u2190[2Jnot ours\n"},
       Unchanged},
      {"an unknown command",
       Empty,
       {"sing"},
       2,
       {"brawlton-sysop: unknown command \"sing\" (see --help)"},
       Unchanged},
      {"a mistyped command",
       OnePlayer,
       {"chek"},
       2,
       {"unknown command \"chek\" (did you mean \"check\"?)"},
       Unchanged},
      {"a command cut short", OnePlayer, {"play"}, 2, {"(did you mean \"players\"?)"}, Unchanged},
      {"a mistyped option",
       OnePlayer,
       {"check", "--repiar"},
       2,
       {"unknown option --repiar (did you mean --repair?)"},
       Unchanged},
      {"-h",
       Empty,
       {"-h"},
       0,
       {"usage: brawlton-sysop", "  season new | season list\n", "--init"},
       Unchanged},
      {"--help", Empty, {"--help"}, 0, {"usage: brawlton-sysop", "--version"}, Unchanged},
      {"--version", Empty, {"--version"}, 0, {"brawlton-sysop 1."}, Unchanged},
      {"a command's --help",
       Empty,
       {"players", "--help"},
       0,
       {"usage: brawlton-sysop [--dir FOLDER] [--init] players [PART]"},
       Unchanged},
      {"help COMMAND", Empty, {"help", "set"}, 0, {"205 to 32767"}, Unchanged},
      {"a name missing",
       OnePlayer,
       {"delete", "--yes"},
       2,
       {"the wrestler's name is missing"},
       Unchanged},
      {"an unknown option",
       OnePlayer,
       {"players", "--colour"},
       2,
       {"unknown option --colour"},
       Unchanged},
      {"words typed with control codes are shown as text",
       OnePlayer,
       {"show", "Ann Lee", "\x1b[2J\x07"},
       2,
       {"brawlton-sysop: unexpected \"\u2190[2J\u2022\"\n"},
       Unchanged},
      {"an unknown command with control codes",
       Empty,
       {"\x1b]0;x\x07"},
       2,
       {"brawlton-sysop: unknown command \"\u2190]0;x\u2022\""},
       Unchanged},
  };
  // The cases share one clock, so each expected file is rendered for the same moment that its
  // command sees.
  platform::sim::SimClock clock(kToday, kNow);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    support::PlayFolder folder;
    // The order matters here: the fixture is written to disk first and only then turned into the
    // expected result. The other way round, the command would start from its own answer.
    Files expected = c.fixture();
    Write(folder, expected);
    c.change(expected);
    std::istringstream in(c.typed);
    std::ostringstream out, err;
    // The command gets no --dir and works on the current folder. That belongs to the whole
    // process, so it is put back before the checks and before the next case makes its folder.
    const fs::path previous = fs::current_path();
    fs::current_path(folder.path());
    const int code = sysop::RunCommand(c.args, {in, out, err, false}, clock);
    fs::current_path(previous);
    EXPECT_EQ(code, c.exit_code) << out.str() << err.str();
    const std::string said = out.str() + err.str();
    for (const std::string& text : c.said) EXPECT_NE(said.find(text), std::string::npos) << said;
    for (const std::string& text : c.unsaid) EXPECT_EQ(said.find(text), std::string::npos) << said;
    // The error output must be empty or a single line with its line end: the first line end has to
    // be the last byte. For "ab\n" that is position 2 of 3 bytes; for empty output nothing is
    // found.
    EXPECT_EQ(err.str().find('\n'), err.str().empty() ? std::string::npos : err.str().size() - 1);
    // Comparing whole maps catches a changed byte, a missing file and a file too many, such as a
    // temporary one that the command forgot.
    EXPECT_EQ(Read(folder.path()), expected);
  }
}

// Every command refuses a folder that holds none of the game's files, names it and leaves it
// empty; --init lets it start one. Any one of the game's files makes a door's folder.
TEST(SysopCommands, FolderWithoutTheGamesFilesIsRefused) {
  // Commands that only read are listed beside those that write: a mistyped folder must not pass
  // for a game without players, nor be turned into one.
  const std::vector<std::vector<std::string>> commands = {{"players"},
                                                          {"show", "Ann"},
                                                          {"set", "Ann", "--score", "1"},
                                                          {"delete", "Ann", "--yes"},
                                                          {"topten"},
                                                          {"topten", "rebuild"},
                                                          {"topten", "clear"},
                                                          {"season", "new"},
                                                          {"season", "list"},
                                                          {"check"},
                                                          {"check", "--repair"},
                                                          {"log"}};
  platform::sim::SimClock clock(kToday, kNow);
  const fs::path previous = fs::current_path();
  // Runs one command inside `folder`, with nothing to read on its input, and puts the current
  // folder back before returning. `said` receives the normal output followed by the errors.
  auto run = [&](const support::PlayFolder& folder, std::vector<std::string> args,
                 std::string& said) {
    std::istringstream in;
    std::ostringstream out, err;
    fs::current_path(folder.path());
    const int code = sysop::RunCommand(args, {in, out, err, false}, clock);
    fs::current_path(previous);
    said = out.str() + err.str();
    return code;
  };
  for (const auto& command : commands) {
    SCOPED_TRACE(command[0] + (command.size() > 1 ? " " + command[1] : ""));
    support::PlayFolder folder;
    // A stray file makes the folder one that is not empty but still not the game's, so having some
    // file in it cannot be what lets a command in.
    folder.WriteFile("notes.txt", "not the game's");
    std::string said;
    EXPECT_EQ(run(folder, command, said), sysop::kExitFailed);
    // The message gives the folder's resolved path, so the expected path is resolved too.
    // Otherwise a temporary folder reached through a symbolic link would not match.
    EXPECT_NE(said.find(fs::canonical(folder.path()).string() + " holds none of the game's files"),
              std::string::npos)
        << said;
    EXPECT_EQ(Read(folder.path()), (Files{{"notes.txt", "not the game's"}}));
  }
  // Each file is empty, so its name alone has to be enough. For a season it is the folder's name
  // that counts, whatever file lies inside.
  for (const char* marker : {"Users.Dat", "BRT1.BUL", "BRT1.BLT", "BRT1G.BLT", "VANTRY.ERR",
                             "PLAYER.HLP", "BRT1.CHK", "season-2026-01-01/x"}) {
    SCOPED_TRACE(marker);
    support::PlayFolder folder;
    Write(folder, {{marker, ""}});
    std::string said;
    EXPECT_EQ(run(folder, {"season", "list"}, said), sysop::kExitOk) << said;
  }
  // The option works behind the command as well as before it, where the usage line shows it. The
  // folder has none of the game's files, so BRT1.BUL can only come from this run.
  support::PlayFolder fresh;
  std::string said;
  EXPECT_EQ(run(fresh, {"topten", "clear", "--init"}, said), sysop::kExitOk) << said;
  EXPECT_TRUE(fs::exists(fresh.PathOf("BRT1.BUL")));
}

// A season is kept whole however big its roster: past the 64 MiB that a door reads of a binary
// file, too, before the roster is emptied.
TEST(SysopCommands, SeasonNewKeepsAHugeRosterWhole) {
  support::PlayFolder folder;
  // The division rounds down, so one record more would already pass 64 MiB. With two more, the
  // file runs past the limit by more than a whole record.
  const std::size_t records = (std::size_t{64} << 20) / game::kRecordSize + 2;
  std::string roster = support::RosterBytes({Player("Ann Lee", 260, 1500)});
  // The length is a whole number of records, so the roster does not end in a partial one. The
  // records after Ann Lee's are all spaces.
  roster.resize(records * game::kRecordSize, ' ');
  folder.WriteFile("Users.Dat", roster);
  platform::sim::SimClock clock(kToday, kNow);
  std::istringstream in;
  std::ostringstream out, err;
  const fs::path previous = fs::current_path();
  fs::current_path(folder.path());
  const int code = sysop::RunCommand({"season", "new"}, {in, out, err, false}, clock);
  fs::current_path(previous);
  EXPECT_EQ(code, sysop::kExitOk) << err.str();
  // A copy made through the door's limited read would stop short or fail. Both sizes matter
  // together: the roster may only be emptied once the season folder holds all of it.
  EXPECT_EQ(fs::file_size(folder.PathOf("season-2026-12-24/Users.Dat")), roster.size());
  EXPECT_EQ(fs::file_size(folder.PathOf("Users.Dat")), 0u);
}

// Only the staged copies of the door's own files are the repair's to remove: any other name is
// the sysop's, however much it looks like one.
TEST(SysopCheck, StagedCopiesOfTheDoorsOwnFilesOnly) {
  // A staged copy is named for its file, followed by two numbers and ".tmp". Both numbers are
  // needed and may hold digits only, which rules out "123.tmp" and "1x.4.tmp". A damaged file kept
  // aside, with its date and time, does not fit the pattern and stays.
  const std::pair<const char*, bool> cases[] = {
      {"BRT1.BUL.123.4.tmp", true},
      {"BRT1.BLT.1.1.tmp", true},
      {"BRT1G.BLT.99.2.tmp", true},
      {"Users.Dat.999999999.3.tmp", true},
      {"BRT1.CHK.5.6.tmp", true},
      {"DOOR.SYS.77.1.tmp", true},
      {"door32.sys.77.1.tmp", true},
      {"TOPTEN.BLT.8.1.tmp", true},  // the list line 1 names
      {"TOPTENG.BLT.8.2.tmp", true},
      {"notes.20240101.1.tmp", false},
      {"backup.tar.123.4.tmp", false},
      {"OTHER.BLT.8.1.tmp", false},
      {"BRT1.BUL", false},
      {"BRT1.BUL.123.tmp", false},
      {"BRT1.BUL.1x.4.tmp", false},
      {"BRT1.BUL.20261224-103000", false},
  };
  for (const auto& [name, staged] : cases) {
    // The second argument is the list file that BRT1.BUL names. Its copies and those of its
    // coloured twin TOPTENG.BLT count as the door's own, beside the usual BRT1 names, while
    // OTHER.BLT is named nowhere.
    EXPECT_EQ(sysop::IsStagedCopyOfOwnFile(name, "TOPTEN.BLT"), staged) << name;
  }
}

// A repair of a sparse roster past the 32-bit record count cuts its partial last record and no
// more, and the roster is then refused whole with the reason named.
TEST(SysopCheck, ARepairOfAHugeRosterCutsOnlyThePartialRecord) {
  support::PlayFolder folder;
  folder.WriteFile("Users.Dat", "");
  // A record count held in 32 bits would wrap round from 4294967299 to 3, and a cut worked out
  // from it would leave three records of the whole roster.
  const std::uintmax_t whole = ((std::uintmax_t{1} << 32) + 3) * game::kRecordSize;
  // Growing the file this way writes no data, so on a file system with sparse files it takes up
  // hardly any space. The seven bytes more are the partial record to be cut.
  fs::resize_file(folder.PathOf("Users.Dat"), whole + 7);
  platform::sim::SimClock clock(kToday, kNow);
  std::istringstream in;
  std::ostringstream out, err;
  const fs::path previous = fs::current_path();
  fs::current_path(folder.path());
  const int code = sysop::RunCommand({"check", "--repair"}, {in, out, err, false}, clock);
  fs::current_path(previous);
  // The cut succeeds and the command still fails, because the roster left behind has more records
  // than can be read. The size shows that the failure did not undo the cut or cost any whole
  // record.
  EXPECT_NE(code, sysop::kExitOk);
  EXPECT_EQ(fs::file_size(folder.PathOf("Users.Dat")), whole);
  EXPECT_NE(err.str().find("Bad record number (error 63): Users.Dat holds too many records"),
            std::string::npos)
      << err.str();
}

}  // namespace
