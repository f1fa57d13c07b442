// The league over plain folders with the real brawlton-sysop: members' packets to the hub, the
// hub's table back, the list files BRT1L.BLT and BRT1LG.BLT byte for byte in the top-ten
// layout; a second round; replayed and tampered files; every kind of hostile file refused whole
// while the hub goes on with the next; a new season.
#include <gtest/gtest.h>
#include <time.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "door/vantry/topten.h"
#include "league/keys.h"
#include "league/packet.h"
#include "support/league_boards.h"
#include "support/shared_files.h"

namespace {

namespace fs = std::filesystem;
using support::LeagueBoard;
using support::LeagueBoards;
using support::LeagueSysop;

// The fields run name first, while the entry that ExpectedLists fills takes the score first, so it
// swaps them.
struct Place {
  std::string shown;  // "NAME [TAG]"
  double score;
};

// The league's lists as the top-ten layout has them for `places` (best first), with the
// update line of the table the hub made last.
door::TopTenFiles ExpectedLists(const LeagueBoard& hub, const std::vector<Place>& places) {
  // The time comes from the hub's own table and not from the clock, so the expected bytes do not
  // depend on when the lists were written. An import must have made a table before this is called.
  const std::string table = hub.folder.ReadFile("league/table.ltb");
  // The newline in the search ties the match to the start of a line. It and "time " are 6
  // characters, so at + 6 is the first digit, and stoll stops at the end of the number.
  const std::size_t at = table.find("\ntime ");
  const std::time_t made = std::stoll(table.substr(at + 6));
  // The date is broken down in the test's local time zone, so the sysop program has to run under
  // the same one for the update lines to agree.
  std::tm local{};
  ::localtime_r(&made, &local);
  door::TopTenData data;
  data.list_name = "BRT1L.BLT";
  // Entries beyond the given places keep their defaults, as in a list with fewer than ten
  // wrestlers. More places than the list has entries must not be passed.
  for (std::size_t i = 0; i < places.size(); ++i)
    data.entries[i] = {places[i].score, places[i].shown};
  return door::RenderTopTen(data, "Brawlton League",
                            {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday},
                            {local.tm_hour, local.tm_min, local.tm_sec, 0});
}

// Both files are compared whole, and a mismatch does not stop the test, so one run reports the
// plain and the coloured list of each board asked for.
void ExpectListsOf(const LeagueBoard& board, const door::TopTenFiles& expected) {
  EXPECT_EQ(board.folder.ReadFile("BRT1L.BLT"), expected.plain) << board.tag;
  EXPECT_EQ(board.folder.ReadFile("BRT1LG.BLT"), expected.coloured) << board.tag;
}

// The failure message names the second word, such as "sync", so args needs at least two. A command
// that is expected to refuse something goes through LeagueSysop directly, since it exits with 1.
void Ok(const LeagueBoard& board, const std::vector<std::string>& args) {
  support::Finished done = LeagueSysop(board, args);
  EXPECT_EQ(done.status, 0) << board.tag << " " << args[1] << ": " << done.output;
}

// One round as cron runs it: the members sync, the hub imports, the members import.
void Round(LeagueBoards& boards) {
  // Both members send before the hub imports, so that a single table holds the scores of both.
  // Their own import comes last, when that table is waiting for them.
  Ok(boards.brd2, {"league", "sync"});
  Ok(boards.brd3, {"league", "sync"});
  Ok(boards.hub, {"league", "import"});
  Ok(boards.brd2, {"league", "import"});
  Ok(boards.brd3, {"league", "import"});
}

std::vector<fs::path> FilesIn(const fs::path& folder) {
  std::vector<fs::path> files;
  // A folder that does not exist counts as empty, because directory_iterator would throw on it.
  // The order of the result is unspecified, so callers tell files apart by path or content.
  if (!fs::exists(folder)) return files;
  for (const auto& entry : fs::directory_iterator(folder)) files.push_back(entry.path());
  return files;
}

std::string Bytes(const fs::path& path) { return support::FileBytes(path); }

TEST(LeagueFolders, RoundsReplaysAndTamperedFiles) {
  LeagueBoards boards(LeagueBoards::Transport::kFolders);
  ASSERT_EQ(boards.problems, "");
  // The comparison is exact: the owner may read and write, and any further permission bit fails
  // it.
  for (const LeagueBoard* board : {&boards.hub, &boards.brd2}) {
    EXPECT_EQ(fs::status(board->folder.PathOf("league/secret.key")).permissions(),
              fs::perms::owner_read | fs::perms::owner_write);
  }
  // Loser's score of 0 keeps him out of the first list. Jane Doe wrestles on both boards, which
  // shows that equal names stay separate entries told apart by their tags.
  support::WriteRoster(boards.brd2.folder.path(),
                       {support::Player("Jane Doe", 260, 1500), support::Player("Loser", 260, 0),
                        support::Player("John Smith", 260, 500)});
  support::WriteRoster(boards.brd3.folder.path(), {support::Player("Jane Doe", 260, 1000),
                                                   support::Player("Big Al", 300, 2000)});

  // The steps of Round are written out here, because the packets must be copied after the members
  // send and before the hub's import takes them away.
  Ok(boards.brd2, {"league", "sync"});
  Ok(boards.brd3, {"league", "sync"});
  // Kept for the replay below.
  std::vector<fs::path> first_packets = FilesIn(boards.hub.inbound());
  ASSERT_EQ(first_packets.size(), 2u);
  // Keyed by full path, so that each packet can be put back under its own name later and a packet
  // not seen before is recognised by its absence.
  std::map<fs::path, std::string> first;
  for (const fs::path& packet : first_packets) first[packet] = Bytes(packet);
  Ok(boards.hub, {"league", "import"});
  // The import leaves nothing behind, so what lies here after the next sync belongs to the second
  // round alone.
  EXPECT_TRUE(FilesIn(boards.hub.inbound()).empty());
  Ok(boards.brd2, {"league", "import"});
  Ok(boards.brd3, {"league", "import"});

  door::TopTenFiles expected = ExpectedLists(boards.hub, {{"BIG AL [BRD3]", 2000},
                                                          {"JANE DOE [BRD2]", 1500},
                                                          {"JANE DOE [BRD3]", 1000},
                                                          {"JOHN SMITH [BRD2]", 500}});
  ExpectListsOf(boards.brd2, expected);
  ExpectListsOf(boards.brd3, expected);
  ExpectListsOf(boards.hub, expected);
  const std::string shown = LeagueSysop(boards.brd3, {"league", "show"}).output;
  EXPECT_NE(shown.find("1  BIG AL [BRD3]"), std::string::npos) << shown;

  // More wins on both members: the second round carries them.
  support::WriteRoster(boards.brd2.folder.path(),
                       {support::Player("Jane Doe", 260, 2500), support::Player("Loser", 260, 500),
                        support::Player("John Smith", 260, 500)});
  support::WriteRoster(boards.brd3.folder.path(),
                       {support::Player("Jane Doe", 260, 1000),
                        support::Player("Big Al", 300, 2000), support::Player("Newbie", 260, 500)});
  Ok(boards.brd2, {"league", "sync"});
  Ok(boards.brd3, {"league", "sync"});
  // BRD3's second packet, kept for a replay of the newest.
  for (const fs::path& packet : FilesIn(boards.hub.inbound())) {
    // Only BRD3 has a Newbie, so the name picks out its packet whatever the file is called. It is
    // stored under a path of its own, which lets the refusal be looked up by name later.
    if (!first.count(packet) && Bytes(packet).find("NEWBIE") != std::string::npos) {
      first[boards.hub.inbound() / "REPLAY.LSP"] = Bytes(packet);
    }
  }
  // Two packets of the first round and the one just found; without the third the replay of the
  // newest sequence would not be tested.
  ASSERT_EQ(first.size(), 3u);
  Ok(boards.hub, {"league", "import"});
  Ok(boards.brd2, {"league", "import"});
  Ok(boards.brd3, {"league", "import"});
  // Three wrestlers are level at 500 and are ranked by name: John Smith, Loser, Newbie.
  expected = ExpectedLists(boards.hub, {{"JANE DOE [BRD2]", 2500},
                                        {"BIG AL [BRD3]", 2000},
                                        {"JANE DOE [BRD3]", 1000},
                                        {"JOHN SMITH [BRD2]", 500},
                                        {"LOSER [BRD2]", 500},
                                        {"NEWBIE [BRD3]", 500}});
  ExpectListsOf(boards.brd2, expected);
  ExpectListsOf(boards.brd3, expected);
  // The hub's copy shows later that the refused files changed nothing; the member's copy is sent
  // to it again as an old table.
  const std::string table = boards.hub.folder.ReadFile("league/table.ltb");
  const std::string member_table = boards.brd2.folder.ReadFile("league/table.ltb");

  // The first round's packets again, BRD3's newest again, and a new one of BRD2 with a score
  // changed: nothing changes, no table goes out, all four land in the quarantine.
  for (const auto& [path, bytes] : first) {
    std::ofstream(path, std::ios::binary) << bytes;
  }
  // BRD2's roster is the same as at its last sync, so the export is forced to get a fresh packet
  // to tamper with.
  Ok(boards.brd2, {"league", "export", "--force"});
  std::vector<fs::path> sent = FilesIn(boards.hub.inbound());
  // The three put back from the map and the forced one.
  ASSERT_EQ(sent.size(), 4u);
  for (const fs::path& path : sent) {
    if (first.count(path)) continue;
    std::string bytes = Bytes(path);
    // Old and new text are both 6 bytes, so the file keeps its length and layout and only the
    // signature gives the change away. If the score were absent, replace would throw.
    bytes.replace(bytes.find("\t2500\n"), 6, "\t9500\n");
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
  }
  support::Finished hub_import = LeagueSysop(boards.hub, {"league", "import"});
  EXPECT_EQ(hub_import.status, 1) << hub_import.output;
  // The hub holds sequence 2 of both boards. An equal sequence is called a replay and a lower one
  // older, and each text is searched for on its own because the files may be taken in any order.
  for (const char* refusal : {"REPLAY.LSP: a replay of sequence 2 of board BRD3",
                              "sequence 1 of board BRD2 is older than the sequence 2 held",
                              "sequence 1 of board BRD3 is older than the sequence 2 held"}) {
    EXPECT_NE(hub_import.output.find(refusal), std::string::npos) << hub_import.output;
  }
  EXPECT_NE(hub_import.output.find("bad signature for board BRD2"), std::string::npos)
      << hub_import.output;
  EXPECT_EQ(boards.hub.folder.ReadFile("league/table.ltb"), table);
  // BRD2 took its last table in the second round, so a file here would mean that the hub had sent
  // another.
  EXPECT_TRUE(FilesIn(boards.brd2.inbound()).empty());
  EXPECT_EQ(FilesIn(boards.hub.folder.PathOf("league/quarantine")).size(), 4u);
  EXPECT_TRUE(FilesIn(boards.hub.inbound()).empty());

  // An old table replayed to a member and one tampered: refused, the lists stay.
  std::string tampered = member_table;
  tampered.replace(tampered.find("\t2500\n"), 6, "\t9500\n");
  // BRD2 already holds table 2, and an equal number is refused as well: a table must be strictly
  // newer.
  std::ofstream(boards.brd2.inbound() / "0000000A.LTB", std::ios::binary) << member_table;
  std::ofstream(boards.brd2.inbound() / "0000000B.LTB", std::ios::binary) << tampered;
  support::Finished member_import = LeagueSysop(boards.brd2, {"league", "import"});
  EXPECT_EQ(member_import.status, 1);
  EXPECT_NE(member_import.output.find("0000000A.LTB: table 2 is not newer than table 2 held"),
            std::string::npos)
      << member_import.output;
  // The tampered copy still carries number 2, so this message also shows that the bad signature is
  // reported ahead of the stale number.
  EXPECT_NE(member_import.output.find("0000000B.LTB: bad signature"), std::string::npos)
      << member_import.output;
  ExpectListsOf(boards.brd2, expected);
  const std::string log = boards.brd2.folder.ReadFile("league/LEAGUE.LOG");
  EXPECT_NE(log.find("refused 0000000B.LTB"), std::string::npos) << log;
}

TEST(LeagueFolders, NewSeasonCountsFromItsStartAndKeepsTheOldTable) {
  LeagueBoards boards(LeagueBoards::Transport::kFolders);
  ASSERT_EQ(boards.problems, "");
  support::WriteRoster(boards.brd2.folder.path(), {support::Player("Jane Doe", 260, 1500)});
  support::WriteRoster(boards.brd3.folder.path(), {support::Player("Big Al", 300, 2000)});
  Round(boards);
  // Taken before the season changes, to compare with the copy the member files away.
  const std::string season_one = boards.brd2.folder.ReadFile("league/table.ltb");
  ASSERT_NE(season_one.find("BIG AL"), std::string::npos);

  Ok(boards.hub, {"league", "season", "new"});
  // Jane goes from 1500 to 2000, so the new season credits her with 500. Big Al stays at 2000,
  // gains 0 and drops off the list.
  support::WriteRoster(boards.brd2.folder.path(), {support::Player("Jane Doe", 260, 2000)});
  Round(boards);
  // Only Jane's win since the season began counts; BRD3 won nothing.
  ExpectListsOf(boards.brd2, ExpectedLists(boards.hub, {{"JANE DOE [BRD2]", 500}}));
  EXPECT_EQ(boards.brd2.folder.ReadFile("league/seasons/SEASON-1.LTB"), season_one);
  // Asked of BRD3, which won nothing: the new season reaches a member without any fresh score of
  // its own.
  const std::string status = LeagueSysop(boards.brd3, {"league", "status"}).output;
  EXPECT_NE(status.find("Season:            2"), std::string::npos) << status;
}

// A member's packet signed with its own secret key, as its sysop's tool would make it.
std::string SignedByBoard(const LeagueBoard& board, const std::string& body) {
  // 128 hex digits make the 64 bytes of the key; cutting there leaves out whatever follows them in
  // the file. The file must begin with those digits, as the result is dereferenced at once.
  const std::string hex = board.folder.ReadFile("league/secret.key").substr(0, 128);
  return league::SignedFile(body, *league::FromHex<64>(hex));
}

// Each wrestler's line holds a name, a second field that may be empty and a score, split by tabs
// and ended by a newline. The count is passed separately and has to match the lines. The fixed
// time keeps the text the same on each run.
std::string Body(const std::string& tag, int sequence, const std::string& wrestlers, int count) {
  return "BRAWLTON LEAGUE SCORES 1\nboard " + tag + "\nsequence " + std::to_string(sequence) +
         "\ntime 1798790400\nwrestlers " + std::to_string(count) + "\n" + wrestlers;
}

TEST(LeagueFolders, HostileFilesAreRefusedWholeAndTheHubGoesOn) {
  LeagueBoards boards(LeagueBoards::Transport::kFolders);
  ASSERT_EQ(boards.problems, "");
  support::WriteRoster(boards.brd2.folder.path(), {support::Player("Jane Doe", 260, 1500)});
  support::WriteRoster(boards.brd3.folder.path(), {support::Player("Big Al", 300, 500)});
  // This leaves the hub with a first packet of each member, Jane at 1500 and Big Al at 500, which
  // the cases below are measured against.
  Round(boards);
  const LeagueBoard& brd2 = boards.brd2;
  // Never sent as it is: the bad signature and the truncated file are made from it. Its 2000
  // differs from the 1500 held, so a wrongly accepted copy would show in Jane's row.
  const std::string good = SignedByBoard(brd2, Body("BRD2", 9, "Jane Doe\t\t2000\n", 1));
  std::string bad_signature = good;
  // One character near the end becomes '1' if it was '0' and '0' otherwise, so it is sure to
  // differ and is still a hex digit.
  bad_signature[bad_signature.size() - 5] =
      bad_signature[bad_signature.size() - 5] == '0' ? '1' : '0';
  // The lines come to 988,890 bytes, below the limit of 1,048,576 even with the header, so this
  // file is refused for its number of wrestlers and not for its size.
  std::string many;
  for (int i = 0; i < 100000; ++i) many += "W" + std::to_string(i) + "\t\t1\n";
  const std::string cheat = "Cheater\t\t32000\n";
  // Empty bytes mark the link, so an empty file cannot be a case here. The reason is a piece of
  // the hub's message, not the whole of it.
  struct Case {
    const char* what;
    std::string bytes;  // the file; empty for the symbolic link
    const char* reason;
  };
  // Apart from the sequence case, the packets signed here carry sequences above the one held, or a
  // tag the hub has no packet for, so that an old sequence does not hide the fault under test. The
  // 50 MB file is 52,428,800 bytes.
  const std::vector<Case> cases = {
      {"bad signature", bad_signature, "bad signature for board BRD2"},
      {"unknown tag",
       league::SignedFile(Body("BRD9", 1, cheat, 1), league::NewKeyPair().secret_key),
       "board BRD9 is no member"},
      {"a tag that signs for another", SignedByBoard(brd2, Body("BRD3", 50, cheat, 1)),
       "board BRD3's packet is signed with the key of BRD2"},
      {"the hub's own tag", SignedByBoard(brd2, Body("HUB1", 50, cheat, 1)), "the hub's own tag"},
      {"a sequence from the past", SignedByBoard(brd2, Body("BRD2", 0, cheat, 1)),
       "older than the sequence"},
      {"a 50 MB file", std::string(50 << 20, 'x'), "bytes (at most 1048576)"},
      {"truncated", good.substr(0, good.size() / 2), "not a score packet"},
      {"garbage", std::string("\x01\xff\x7fgarbage\n\x1b[2J", 14), "not a score packet"},
      {"a name with control bytes",
       SignedByBoard(brd2, Body("BRD2", 60, "Jane\x1b[2J\t\t32000\n", 1)), "control byte"},
      {"a name of 200 characters",
       SignedByBoard(brd2, Body("BRD2", 61, std::string(200, 'N') + "\t\t32000\n", 1)),
       "200 bytes"},
      {"100,000 wrestlers", SignedByBoard(brd2, Body("BRD2", 62, many, 100000)), "wrestlers"},
      {"a link out of the inbound", "", "symbolic link"},
  };
  const std::string secret = brd2.folder.ReadFile("league/secret.key");
  // Counts from 1 and serves twice: it gives each file a name of its own, BAD1.LSP to BAD12.LSP,
  // and sets Big Al's score for that pass.
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string name = "BAD" + std::to_string(++n) + ".LSP";
    const fs::path path = boards.hub.inbound() / name;
    if (c.bytes.empty()) {
      // A relative target is resolved from the link's own folder, so two steps up from the inbound
      // must reach the folder where the boards lie side by side.
      fs::create_symlink("../../" + brd2.folder.path().filename().string() + "/league/secret.key",
                         path);
    } else {
      std::ofstream(path, std::ios::binary) << c.bytes;
    }
    // A sound packet of BRD3 in the same run: taken after the refused one.
    support::WriteRoster(
        boards.brd3.folder.path(),
        {support::Player("Big Al", 300, static_cast<std::int16_t>(500 + 500 * n))});
    // Big Al rises by 500 in each pass, from 1000 to 6500, so the table can only match if this
    // pass's packet was taken.
    Ok(boards.brd3, {"league", "export"});
    support::Finished run = LeagueSysop(boards.hub, {"league", "import"});
    // The exit status is 1 even though BRD3's packet is accepted in the same run.
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find("refused " + name + ": "), std::string::npos) << run.output;
    EXPECT_NE(run.output.find(c.reason), std::string::npos) << run.output;
    // The refusal of a packet signed for another board says "board BRD3's packet", without "of",
    // so that expected text cannot satisfy this check.
    EXPECT_NE(run.output.find("of board BRD3"), std::string::npos) << run.output;
    // symlink_status looks at the link itself. A plain exists would follow it, and would miss a
    // link in the quarantine whose relative target no longer resolves.
    EXPECT_FALSE(fs::exists(fs::symlink_status(path)));
    EXPECT_TRUE(
        fs::exists(fs::symlink_status(boards.hub.folder.PathOf("league/quarantine/" + name))));
    const std::string now = boards.hub.folder.ReadFile("league/table.ltb");
    EXPECT_EQ(now.find("Cheater"), std::string::npos);
    // Jane's row has to keep the score of the opening round through all the cases, while Big Al's
    // row below moves on with each.
    EXPECT_NE(now.find("JANE DOE\tTHE TESTER\tBRD2\t1500\n"), std::string::npos) << now;
    EXPECT_NE(now.find("BIG AL\tTHE TESTER\tBRD3\t" + std::to_string(500 + 500 * n) + "\n"),
              std::string::npos)
        << now;
    // The log is searched for this pass's file name, which no other pass uses, so an earlier
    // refusal cannot stand in for it.
    const std::string log = boards.hub.folder.ReadFile("league/LEAGUE.LOG");
    EXPECT_NE(log.find("refused " + name + ": "), std::string::npos);
  }
  // The link's target was never touched.
  EXPECT_EQ(brd2.folder.ReadFile("league/secret.key"), secret);
}

}  // namespace
