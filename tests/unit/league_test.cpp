// The league's files and rules without a disk: score packets and tables written, signed and read
// back; the readers' refusals; the newest-packet rule, the drop-out, seasons and ties; the
// league's list files in the top-ten layout.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>

#include <cstdio>
#include <string>
#include <vector>

#include "league/exchange.h"
#include "league/keys.h"
#include "league/list_files.h"
#include "league/merge.h"
#include "league/packet.h"

namespace league {
namespace {

// The pair is made on the first call and kept for the whole run, so a file signed through one call
// can be checked with the public key from another. A plain call of NewKeyPair() would give a
// different key each time.
const KeyPair& BoardKey() {
  static const KeyPair key = NewKeyPair();
  return key;
}

// The wrestlers' last field, the board, stays empty: a score packet names its board once in its
// head, so a decoded packet equals this one only without it. The name that starts with byte 0x8E
// checks that bytes above ASCII survive the round trip.
ScorePacket Sample() {
  return {"BRD2",
          7,
          1798790400,
          {{"Jane Doe", "The Hammer", 1500, ""},
           {"\x8e"
            "ric",
            "", 500, ""}}};
}

TEST(LeaguePacket, ScoresAndTableRoundTripSigned) {
  const std::string file = SignedFile(EncodeScores(Sample()), BoardKey().secret_key);
  auto decoded = DecodeScores(file);
  // The streamed std::get<Fault> is evaluated only when the assertion fails; on a good packet it
  // would throw, since the variant then holds no Fault.
  ASSERT_TRUE(std::holds_alternative<ScorePacket>(decoded)) << std::get<Fault>(decoded).reason;
  EXPECT_EQ(std::get<ScorePacket>(decoded), Sample());
  EXPECT_TRUE(SignedBy(file, BoardKey().public_key));
  EXPECT_FALSE(SignedBy(file, NewKeyPair().public_key));
  std::string tampered = file;
  // Turns the score 1500 into 9500, which is still a legal score. The changed file therefore
  // decodes, and only SignedBy notices: decoding checks the form of a file, so a caller has to
  // check the signature as a separate step.
  tampered[tampered.find("1500")] = '9';
  EXPECT_TRUE(std::holds_alternative<ScorePacket>(DecodeScores(tampered)));
  EXPECT_FALSE(SignedBy(tampered, BoardKey().public_key));

  // Jane Doe stands here twice on purpose: the same name on two boards is two wrestlers. Both of
  // their boards must be in the list of counted boards, or DecodeTable would refuse the table.
  LeagueTable table{"HUB1",
                    2,
                    1798000000,
                    40,
                    1798790400,
                    {{"BRD2", 7, 1798790000}, {"BRD3", 1, 5}},
                    {{"Jane Doe", "The Hammer", 1500, "BRD2"}, {"Jane Doe", "", 1000, "BRD3"}}};
  const std::string table_file = SignedFile(EncodeTable(table), BoardKey().secret_key);
  auto read = DecodeTable(table_file);
  ASSERT_TRUE(std::holds_alternative<LeagueTable>(read)) << std::get<Fault>(read).reason;
  EXPECT_EQ(std::get<LeagueTable>(read), table);
  EXPECT_TRUE(SignedBy(table_file, BoardKey().public_key));
  // Neither kind reads as the other.
  EXPECT_TRUE(std::holds_alternative<Fault>(DecodeScores(table_file)));
  EXPECT_TRUE(std::holds_alternative<Fault>(DecodeTable(file)));
}

TEST(LeaguePacket, RefusesWholeFilesThatBreakTheFormat) {
  // Four good head lines, shared by the cases whose mistake comes in the wrestlers part. Cases
  // with a bad head spell out the whole body instead.
  const std::string head = "BRAWLTON LEAGUE SCORES 1\nboard BRD2\nsequence 7\ntime 100\n";
  const std::string sign_of(128, '0');
  struct Case {
    const char* what;
    std::string body;
    const char* reason;
  };
  // One byte over the limit: names and nicknames of 25 bytes are accepted.
  const std::string long_name(26, 'x');
  // The numeric cases sit just past their limits: 32768 is one more than the highest score, 32767,
  // and 18446744073709551616 is 2^64, one more than an unsigned 64-bit sequence can hold.
  const std::vector<Case> cases = {
      {"control byte in a name", head + "wrestlers 1\nJa\x1b[2Jne\t\t500\n", "control byte"},
      {"a name of 200 bytes", head + "wrestlers 1\n" + std::string(200, 'x') + "\t\t500\n",
       "200 bytes"},
      {"a 26-byte nickname", head + "wrestlers 1\nJane\t" + long_name + "\t500\n", "26 bytes"},
      {"an empty name", head + "wrestlers 1\n\tNick\t500\n", "empty name"},
      {"blanks around a name", head + "wrestlers 1\nJane \t\t500\n", "blanks"},
      {"a wrestler twice", head + "wrestlers 2\nJane\t\t500\nJane\t\t1000\n", "twice"},
      {"a score of 0", head + "wrestlers 1\nJane\t\t0\n", "score of 0"},
      {"a score too high", head + "wrestlers 1\nJane\t\t32768\n", "score"},
      {"a negative score", head + "wrestlers 1\nJane\t\t-5\n", "score"},
      {"a leading zero", head + "wrestlers 1\nJane\t\t0500\n", "score"},
      {"too many wrestlers", head + "wrestlers 100000\n", "wrestlers"},
      {"fewer wrestlers than said", head + "wrestlers 2\nJane\t\t500\n", "ends before"},
      {"a line too many", head + "wrestlers 1\nJane\t\t500\nJohn\t\t500\n", "more lines"},
      {"a missing field", head + "wrestlers 1\nJane\t500\n", "fields"},
      {"a tag with a path",
       "BRAWLTON LEAGUE SCORES 1\nboard ../HUB\nsequence 7\ntime 1\nwrestlers 0\n", "tag"},
      {"a lower-case tag",
       "BRAWLTON LEAGUE SCORES 1\nboard brd2\nsequence 7\ntime 1\nwrestlers 0\n", "tag"},
      {"a tag of 9", "BRAWLTON LEAGUE SCORES 1\nboard ABCDEFGHI\nsequence 7\ntime 1\nwrestlers 0\n",
       "tag"},
      {"a later version", "BRAWLTON LEAGUE SCORES 2\nboard BRD2\nsequence 7\ntime 1\nwrestlers 0\n",
       "line 1"},
      {"a sequence out of range",
       "BRAWLTON LEAGUE SCORES 1\nboard BRD2\nsequence 18446744073709551616\ntime 1\nwrestlers 0\n",
       "sequence"},
      {"CR LF line ends", "BRAWLTON LEAGUE SCORES 1\r\nboard BRD2\r\n", "line 1"},
  };
  for (const Case& c : cases) {
    // The bad body is signed properly, so the refusal must come from the body itself; the reason
    // is then compared to make sure that it is the expected one.
    auto decoded = DecodeScores(SignedFile(c.body, BoardKey().secret_key));
    ASSERT_TRUE(std::holds_alternative<Fault>(decoded)) << c.what;
    EXPECT_NE(std::get<Fault>(decoded).reason.find(c.reason), std::string::npos)
        << c.what << ": " << std::get<Fault>(decoded).reason;
  }
  const std::string good = SignedFile(EncodeScores(Sample()), BoardKey().secret_key);
  // Here the body is good and the frame around it is broken. The signature ends the file as 128
  // digits and a line end, so cutting 129 bytes removes exactly that, and the 128 letters A put
  // back have the right length but the wrong case.
  const std::vector<std::pair<const char*, std::string>> broken = {
      {"no signature", EncodeScores(Sample())},
      {"cut short", good.substr(0, good.size() - 10)},
      {"upper-case signature digits",
       good.substr(0, good.size() - 129) + std::string(128, 'A') + "\n"},
      {"over 1 MiB", std::string(kMaxFileBytes + 1, 'x')},
      {"empty", ""},
  };
  for (const auto& [what, file] : broken) {
    EXPECT_TRUE(std::holds_alternative<Fault>(DecodeScores(file))) << what;
  }
}

TEST(LeaguePacket, TableRefusesWrestlersOfUncountedBoardsAndTooManyPlaces) {
  const std::string head =
      "BRAWLTON LEAGUE TABLE 1\nleague HUB1\nseason 1\nseason-began 0\nsequence 3\ntime 9\n"
      "boards 1\nBRD2\t4\t9\n";
  // The same head with a good wrestler line must be accepted first; otherwise the refusals below
  // could be due to the head and would prove nothing about the tails.
  EXPECT_TRUE(std::holds_alternative<LeagueTable>(
      DecodeTable(SignedFile(head + "wrestlers 1\nJane\t\tBRD2\t500\n", BoardKey().secret_key))));
  // In turn: a board that is missing from the boards list, one place more than the 1000 a table
  // may have, and one wrestler twice on the same board, which is refused even though the scores
  // differ.
  for (const std::string& tail :
       {std::string("wrestlers 1\nJane\t\tBRD9\t500\n"), std::string("wrestlers 1001\n"),
        std::string("wrestlers 2\nJane\t\tBRD2\t500\nJane\t\tBRD2\t400\n")}) {
    EXPECT_TRUE(
        std::holds_alternative<Fault>(DecodeTable(SignedFile(head + tail, BoardKey().secret_key))))
        << tail;
  }
}

TEST(LeagueMerge, NewestSequencePerBoardWins) {
  const HeldBoard held{5, 1000};
  struct Case {
    const HeldBoard* held;
    std::uint64_t sequence;
    Offered expected;
  };
  // A null held board means that nothing has been taken from it yet, so even sequence 0 is taken.
  // With sequence 5 held, 6 is taken, 5 is a replay and 4 is older.
  for (const Case& c : std::vector<Case>{{nullptr, 0, Offered::kTaken},
                                         {nullptr, 9, Offered::kTaken},
                                         {&held, 6, Offered::kTaken},
                                         {&held, 5, Offered::kReplay},
                                         {&held, 4, Offered::kOlder},
                                         {&held, 0, Offered::kOlder}}) {
    EXPECT_EQ(Offer(c.held, c.sequence), c.expected) << c.sequence;
  }
  // Drop-out: a board counts for `days` whole days after its newest packet, not a second longer.
  const std::int64_t day = 86400;
  // The arguments are the packet's time, the present time and the days. Thirty days are 2592000
  // seconds, so a packet of time 1000 still counts at 2593000 and no longer at 2593001.
  EXPECT_TRUE(Counts(1000, 1000, 30));
  EXPECT_TRUE(Counts(1000, 1000 + 30 * day, 30));
  EXPECT_FALSE(Counts(1000, 1000 + 30 * day + 1, 30));
}

// Flattens the places to text such as "Zed [BRD3]=900", so that one comparison covers order, board
// and score.
std::vector<std::string> ShownPlaces(TableBuilder& builder) {
  std::vector<std::string> shown;
  for (const Wrestler& w : builder.Places())
    shown.push_back(ShownName(w) + "=" + std::to_string(w.score));
  return shown;
}

TEST(LeagueMerge, RanksByScoreThenNameThenBoard) {
  TableBuilder builder;
  // The null second argument means that there is no packet from the season's start, so the scores
  // count in full.
  builder.Add({"BRD3", 1, 0, {{"Zed", "", 900, ""}, {"Jane Doe", "", 500, ""}}}, nullptr);
  builder.Add({"BRD2", 1, 0, {{"Jane Doe", "", 500, ""}, {"Adam", "", 500, ""}}}, nullptr);
  EXPECT_EQ(ShownPlaces(builder),
            (std::vector<std::string>{"Zed [BRD3]=900", "Adam [BRD2]=500", "Jane Doe [BRD2]=500",
                                      "Jane Doe [BRD3]=500"}));
  // The same packets in the other order make the same table.
  builder.Add({"BRD2", 1, 0, {{"Jane Doe", "", 500, ""}, {"Adam", "", 500, ""}}}, nullptr);
  builder.Add({"BRD3", 1, 0, {{"Zed", "", 900, ""}, {"Jane Doe", "", 500, ""}}}, nullptr);
  // Place 1 is Adam only if the entries from before the first Places() are not counted again; a
  // second Zed with 900 would stand here otherwise.
  EXPECT_EQ(ShownPlaces(builder)[1], "Adam [BRD2]=500");
}

TEST(LeagueMerge, SeasonCountsFromItsStart) {
  const ScorePacket start{
      "BRD2", 4, 0, {{"Old", "", 2000, ""}, {"Reset", "", 3000, ""}, {"Same", "", 700, ""}}};
  const ScorePacket now{"BRD2",
                        6,
                        0,
                        {{"Old", "", 2500, ""},
                         {"Reset", "", 500, ""},
                         {"Same", "", 700, ""},
                         {"New", "", 1000, ""}}};
  TableBuilder builder;
  // Old counts 2500 - 2000 = 500 and New, absent from the start packet, his full 1000. Reset has
  // 500 now against 3000 then, so his 500 counts whole instead of going negative. Old and Reset
  // then tie and are ordered by name.
  builder.Add(now, &start);
  // "Same" won nothing this season; "Reset" fell below his start (his board began its own).
  EXPECT_EQ(ShownPlaces(builder),
            (std::vector<std::string>{"New [BRD2]=1000", "Old [BRD2]=500", "Reset [BRD2]=500"}));
}

TEST(LeagueMerge, KeepsOnlyTheBestPlacesOfManyBoards) {
  TableBuilder builder;
  for (int board = 0; board < 3; ++board) {
    ScorePacket packet{"B" + std::to_string(board), 1, 0, {}};
    // Scores run from 1 to 600 on each of the three boards, so 1800 wrestlers compete for 1000
    // places and each score is a three-way tie, settled by the board's tag.
    for (int i = 1; i <= 600; ++i) packet.wrestlers.push_back({"W" + std::to_string(i), "", i, ""});
    builder.Add(packet, nullptr);
  }
  std::vector<Wrestler> places = builder.Places();
  ASSERT_EQ(places.size(), kTablePlaces);
  EXPECT_EQ(ShownName(places.front()) + std::to_string(places.front().score), "W600 [B0]600");
  // Three boards of each score from 600 down to 268 fill 999 places; the last is the first 267.
  EXPECT_EQ(places[998].score, 268);
  EXPECT_EQ(ShownName(places.back()) + std::to_string(places.back().score), "W267 [B0]267");
  // RanksAbove must hold strictly between neighbours, which also shows that no wrestler is listed
  // twice.
  for (std::size_t i = 1; i < places.size(); ++i) EXPECT_TRUE(RanksAbove(places[i - 1], places[i]));
}

TEST(LeaguePacket, ABoardsPacketOfItsRosterIsOneTheHubTakes) {
  // Loser has no points, Bad\x07Name has a control byte and the last name is 26 bytes long. The
  // Jane Doe with 500 has an escape byte in her nickname and a namesake with more points. Each
  // would make the hub refuse the whole packet, so PacketOf must leave them out beforehand.
  const std::vector<Wrestler> roster = {
      {"Loser", "", 0, ""},         {"Jane Doe", "Nick\x1b[2J", 500, ""},
      {"Bad\x07Name", "", 900, ""}, {"Big Al", "The Wall", 2000, ""},
      {"Jane Doe", "", 1500, ""},   {std::string(26, 'x'), "", 700, ""}};
  ScorePacket packet = PacketOf("BRD2", 3, 100, roster);
  EXPECT_EQ(packet.wrestlers,
            (std::vector<Wrestler>{{"Big Al", "The Wall", 2000, ""}, {"Jane Doe", "", 1500, ""}}));
  // The best that fit in 1 MiB, of a roster whose longest names would not all fit.
  std::vector<Wrestler> big;
  // A line takes up to 58 bytes: 25 for the name, 25 for the nickname, two tabs, five digits and
  // the line end. The 20000 lines come to more than 1 MiB, so some must be dropped.
  for (int i = 0; i < 20000; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "%025d", i);
    big.push_back({name, std::string(25, 'n'), 1 + i % 30000, ""});
  }
  packet = PacketOf("BRD2", 4, 100, big);
  const std::string file = SignedFile(EncodeScores(packet), BoardKey().secret_key);
  EXPECT_LE(file.size(), kMaxFileBytes);
  // The gap left is about one line at most, so the packet was filled up to the bound and not cut
  // off early.
  EXPECT_GT(file.size(), kMaxFileBytes - 64);
  ASSERT_TRUE(std::holds_alternative<ScorePacket>(DecodeScores(file)));
  // The roster comes in rising order of score, so the best wrestler is its last entry, with 1 +
  // 19999 = 20000; he leads only if PacketOf sorts before it cuts.
  EXPECT_EQ(packet.wrestlers.front().score, 20000);
  for (std::size_t i = 1; i < packet.wrestlers.size(); ++i) {
    EXPECT_FALSE(RanksAbove(packet.wrestlers[i], packet.wrestlers[i - 1]));
  }
}

TEST(LeagueLists, TopTenLayoutOfTheTable) {
  const char* zone = ::getenv("TZ");
  // Copied because the setenv below may invalidate the text that getenv returned. Afterwards the
  // pointer serves only to tell whether TZ was set at all. UTC is forced because the lists print
  // the time in the local zone.
  const std::string old_zone = zone ? zone : "";
  ::setenv("TZ", "UTC", 1);
  ::tzset();
  LeagueTable table;
  table.time = 1798842600;  // 2027-01-01 22:30 UTC
  table.wrestlers = {{"Jane Doe", "", 1500, "BRD2"}, {"John Smith", "", 500, "BRD3"}};
  ListFiles files = RenderLists(table);
  const std::string rule(79, '=');
  // The name with its board and the blanks after it fill 45 columns: 15 + 30 for Jane Doe, 17 + 28
  // for John Smith. The scores are set right in four columns, hence the blank before 500.
  const std::string expected =
      std::string(25, ' ') + "Brawlton League Top Ten Scores\r\n" + std::string(22, ' ') +
      "Last updated on 01-01-2027 at 22:30\r\n" + rule + "\r\n" + "           1. Jane Doe [BRD2]" +
      std::string(30, ' ') + "1500\r\n" + "           2. John Smith [BRD3]" + std::string(28, ' ') +
      " 500\r\n";
  EXPECT_EQ(files.plain.substr(0, expected.size()), expected);
  // The table has two wrestlers, so the third place must be filled up with NO NAME and a score of
  // 0.
  EXPECT_NE(files.plain.find("           3. NO NAME" + std::string(38, ' ') + "   0\r\n"),
            std::string::npos);
  // The coloured list moves the cursor with ESC[nC instead of writing blanks: the 30 here is the
  // same gap as in the plain list.
  EXPECT_NE(
      files.coloured.find("\x1b[1;31;40m\x1b[11C 1. Jane Doe [BRD2]\x1b[1;31;40m\x1b[30C1500"),
      std::string::npos);
  // Puts the zone back for the tests that run later in this process. The checks above are EXPECTs,
  // which go on after a failure, so this is reached even then.
  if (zone) {
    ::setenv("TZ", old_zone.c_str(), 1);
  } else {
    ::unsetenv("TZ");
  }
  ::tzset();
  EXPECT_EQ(PlainListName(), "BRT1L.BLT");
  EXPECT_EQ(ColouredListName(), "BRT1LG.BLT");
}

}  // namespace
}  // namespace league
