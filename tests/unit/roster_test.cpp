// The player roster: the 66-byte record layout, the lookup rule, appending and rewriting in
// place, the score held at 32767, and two processes enrolling and winning at once.
#include "game/brt1/roster.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <vector>

#include "door/vantry/kit.h"
#include "door/vantry/numbers.h"
#include "support/shared_files.h"
#include "text/ascii.h"

namespace game {
namespace {

namespace fs = std::filesystem;

PlayerRecord Player(std::string_view name, std::string_view nickname = "THE HAMMER",
                    std::int16_t weight = kStartWeight, std::int16_t score = 0) {
  PlayerRecord record;
  record.name.Set(name);
  record.height.Set("5'11''");
  record.age.Set("30");
  record.nickname.Set(nickname);
  record.weight = weight;
  record.score = score;
  return record;
}

TEST(PlayerRecordLayout, BytesAtTheirOffsets) {
  PlayerRecord record = Player("JOHN SMITH", "THE HAMMER", 205, 300);
  RecordBytes bytes = EncodeRecord(record);
  std::string text(bytes.begin(), bytes.begin() + 62);
  EXPECT_EQ(text,
            "JOHN SMITH               "    // name, 25
            "5'11''    "                   // height, 10
            "30"                           // age, 2
            "THE HAMMER               ");  // nickname, 25
  EXPECT_EQ(bytes[62], 0xCD);              // 205, low byte first
  EXPECT_EQ(bytes[63], 0x00);
  EXPECT_EQ(bytes[64], 0x2C);  // 300 = 0x012C
  EXPECT_EQ(bytes[65], 0x01);
  EXPECT_EQ(DecodeRecord(bytes), record);

  record.score = -2;
  record.weight = 32767;
  bytes = EncodeRecord(record);
  EXPECT_EQ(bytes[62], 0xFF);
  EXPECT_EQ(bytes[63], 0x7F);
  EXPECT_EQ(bytes[64], 0xFE);
  EXPECT_EQ(bytes[65], 0xFF);
  EXPECT_EQ(DecodeRecord(bytes), record);
}

TEST(PlayerRecordLayout, TextsAreCutAndPadded) {
  PlayerRecord record;
  record.nickname.Set(std::string(30, 'x'));
  record.height.Set("1234567890");
  EXPECT_EQ(record.nickname.Text(), std::string(25, 'x'));
  EXPECT_EQ(record.height.Text(), "1234567890");
  EXPECT_EQ(record.age.Text(), "  ");
  UpperCaseNames(record);
  EXPECT_EQ(record.nickname.Text(), std::string(25, 'X'));
  record.name.Set("  a b  ");
  EXPECT_EQ(record.name.Trimmed(), "  a b");
}

TEST(PlayerScore, HeldAt32767) {
  const std::pair<std::int16_t, std::int16_t> cases[] = {
      {0, 500}, {32000, 32500}, {32267, 32767}, {32268, 32767}, {32767, 32767}, {-600, -100}};
  for (const auto& [before, after] : cases) EXPECT_EQ(AddScore(before, 500), after) << before;
}

class RosterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/roster_test.XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir_ = pattern;
    old_dir_ = fs::current_path();
    fs::current_path(dir_);
  }
  void TearDown() override {
    fs::current_path(old_dir_);
    fs::remove_all(dir_);
  }
  static std::string Slurp() {
    std::ifstream in(std::string(kRosterFile), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  fs::path dir_, old_dir_;
};

TEST_F(RosterTest, LookupRule) {
  {
    Roster roster;
    for (const char* name :
         {"JOHN SMITH", " JANE DOE", "JANE DOE", "ABCDEFGHIJKLMNOPQRSTUVWXY", "JOHN SMITH", ""}) {
      roster.Append(Player(name));
    }
  }
  struct Case {
    const char* user_name;
    std::int32_t number;  // 0: not found
  };
  const Case cases[] = {
      {"John Smith", 1},     // compared in upper case; the first match wins
      {"JOHN SMITH   ", 1},  // trailing blanks do not count
      {" Jane Doe", 2},      // leading blanks do
      {"jane doe", 3},
      {"  Jane Doe", 0},
      {"John", 0},
      {"John Smiths", 0},
      {"abcdefghijklmnopqrstuvwxy", 4},
      {"abcdefghijklmnopqrstuvwxyZ", 0},  // longer than the field: never equal
      {"ABCDEFGHIJKLMNOPQRSTUVWX", 0},
      {"   ", 6},
  };
  Roster roster;
  EXPECT_EQ(roster.Count(), 6);
  for (const Case& c : cases) {
    std::optional<Roster::Found> found = roster.Lookup(c.user_name);
    EXPECT_EQ(found ? found->number : 0, c.number) << '"' << c.user_name << '"';
    if (found) {
      EXPECT_EQ(found->record, roster.Read(found->number)) << c.user_name;
    }
  }
}

TEST_F(RosterTest, LookupAcrossManyBlocksIgnoresATornTail) {
  {
    Roster roster;
    for (int i = 1; i <= 3000; ++i) roster.Append(Player("PLAYER " + std::to_string(i)));
  }
  std::ofstream(std::string(kRosterFile), std::ios::binary | std::ios::app) << "PLAYER 3001";
  Roster roster;
  EXPECT_EQ(roster.Count(), 3000);
  for (int number : {1, 1024, 1025, 2048, 2049, 2999, 3000}) {
    std::optional<Roster::Found> found = roster.Lookup("Player " + std::to_string(number));
    ASSERT_TRUE(found) << number;
    EXPECT_EQ(found->number, number);
    EXPECT_EQ(found->record.name.Trimmed(), "PLAYER " + std::to_string(number));
  }
  EXPECT_FALSE(roster.Lookup("PLAYER 3001"));
}

// A sparse roster of more records than a record number can count is refused as a whole: read
// as a short one, its next enrolment would overwrite a record.
TEST_F(RosterTest, ARosterPastTheRecordNumbersIsRefused) {
  for (long long records : {(1LL << 31) + 3, (1LL << 32) + 3}) {
    SCOPED_TRACE(records);
    { std::ofstream create{std::string(kRosterFile)}; }
    fs::resize_file(std::string(kRosterFile), static_cast<std::uintmax_t>(records) * kRecordSize);
    try {
      Roster roster;
      roster.Count();
      ADD_FAILURE() << "counted";
    } catch (const door::RuntimeFault& fault) {
      EXPECT_EQ(fault.error_number, 63);
      EXPECT_NE(fault.detail.find("Users.Dat"), std::string::npos);
    }
    EXPECT_THROW(EnrolPlayer("NEW CALLER", PlayerRecord{}), door::RuntimeFault);
    EXPECT_EQ(fs::file_size(std::string(kRosterFile)),
              static_cast<std::uintmax_t>(records) * kRecordSize);
  }
  // The last number a roster holds is still counted.
  fs::resize_file(std::string(kRosterFile), static_cast<std::uintmax_t>(kMaxRecords) * kRecordSize);
  Roster full;
  EXPECT_EQ(full.Count(), kMaxRecords);
  EXPECT_THROW(full.Append(PlayerRecord{}), door::RuntimeFault);
}

TEST_F(RosterTest, AppendAndRewriteInPlace) {
  EXPECT_FALSE(fs::exists(std::string(kRosterFile)));
  EXPECT_FALSE(FindPlayer("Nobody"));
  EXPECT_TRUE(fs::exists(std::string(kRosterFile)));  // opening created it, empty
  EXPECT_EQ(fs::file_size(std::string(kRosterFile)), 0u);

  EXPECT_EQ(EnrolPlayer("Ann Lee", Player("", "killer")), 1);
  EXPECT_EQ(EnrolPlayer("Bob Ray", Player("", "tank")), 2);
  // The same caller again (another node got there first): no second record.
  EXPECT_EQ(EnrolPlayer("ANN LEE", Player("", "other")), 1);
  std::string before = Slurp();
  ASSERT_EQ(before.size(), 2 * kRecordSize);
  EXPECT_EQ(before.substr(0, 25), "ANN LEE                  ");
  EXPECT_EQ(before.substr(37, 25), "KILLER                   ");

  std::optional<PlayerRecord> written = UpdatePlayer("bob ray", [](PlayerRecord& record) {
    record.weight = 250;
    record.nickname.Set("Big tank");
  });
  ASSERT_TRUE(written);
  EXPECT_EQ(written->nickname.Trimmed(), "BIG TANK");
  std::string after = Slurp();
  ASSERT_EQ(after.size(), before.size());
  EXPECT_EQ(after.substr(0, kRecordSize), before.substr(0, kRecordSize));  // record 1 untouched
  EXPECT_EQ(DecodeRecord([&] {
              RecordBytes bytes{};
              std::copy(after.begin() + kRecordSize, after.end(), bytes.begin());
              return bytes;
            }()),
            *written);

  EXPECT_FALSE(UpdatePlayer("Carl", [](PlayerRecord& record) { record.score = 1; }));
  EXPECT_EQ(Slurp(), after);

  Roster roster;
  for (std::int32_t number : {0, 4, -1}) {
    EXPECT_THROW(roster.Write(number, Player("X")), door::RuntimeFault) << number;
  }
  EXPECT_THROW(roster.Read(3), door::RuntimeFault);
}

TEST_F(RosterTest, AWinAddsFiveHundredUpTo32767) {
  EnrolPlayer("Ann Lee", Player("", "killer", 260, 32000));
  EXPECT_EQ(AddWinScore("Ann Lee"), 32500);
  EXPECT_EQ(AddWinScore("Ann Lee"), 32767);
  EXPECT_EQ(AddWinScore("ann lee"), 32767);
  std::optional<Roster::Found> found = FindPlayer("ANN LEE");
  ASSERT_TRUE(found);
  EXPECT_EQ(found->record, Player("ANN LEE", "KILLER", 260, 32767));
  EXPECT_FALSE(AddWinScore("Bob"));
}

// A call's roster uses for every length of name: enrolled when not found, then other nodes
// append (one of them under the same first 25 characters), then the call trains and wins. Only
// the caller's own record changes: found by the lookup rule for a name that fits the field,
// the record this call enrolled for a longer one, which the next call enrols afresh.
TEST_F(RosterTest, OnlyTheCallersOwnRecordChanges) {
  const std::string long26 = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  const std::string long40 = "Bartholomew Fitzgerald Moore the Mighty!";
  const std::string cut = "BARTHOLOMEW FITZGERALD MO";
  struct Case {
    const char* what;
    std::string user_name;
    std::vector<std::string> before;     // the roster's names as the call starts
    std::vector<std::string> meanwhile;  // records other nodes append after the lookup
    std::int32_t own;                    // the record the call changes
  };
  const Case cases[] = {
      {"25 characters, stored",
       "abcdefghijklmnopqrstuvwxy",
       {"ANN", "ABCDEFGHIJKLMNOPQRSTUVWXY"},
       {"BOB"},
       2},
      {"25 characters, new", "abcdefghijklmnopqrstuvwxy", {"ANN"}, {"BOB"}, 2},
      {"26 characters beside the record of their first 25",
       long26,
       {"ABCDEFGHIJKLMNOPQRSTUVWXY", "ANN"},
       {},
       3},
      {"40 characters beside a short name equal to their first 25", long40, {cut}, {"BOB"}, 2},
      {"two long names sharing their first 25",
       long40,
       {"ANN", cut, cut},
       {},
       4},  // records 2 and 3: callers of earlier calls
      {"others append meanwhile, one under the same 25",
       long40,
       {"ANN"},
       {"BOB", cut, "CARL", cut},
       2},
      {"an empty roster", long26, {}, {cut, "ABCDEFGHIJKLMNOPQRSTUVWXY"}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(std::string(kRosterFile));
    std::vector<PlayerRecord> expected;
    {
      Roster roster;
      for (const std::string& name : c.before) {
        expected.push_back(Player(name, "OLD " + std::to_string(expected.size() + 1), 210, 700));
        roster.Append(expected.back());
      }
    }
    ForgetEnrolment();
    std::optional<Roster::Found> found = FindPlayer(c.user_name);
    const std::int32_t own =
        found ? found->number : EnrolPlayer(c.user_name, Player("", "new", 210, 700));
    EXPECT_EQ(own, c.own);
    if (!found) expected.push_back(Player(text::UpperCase(c.user_name), "NEW", 210, 700));
    {
      Roster roster;
      for (const std::string& name : c.meanwhile) {
        expected.push_back(Player(name, "NODE " + std::to_string(expected.size() + 1)));
        roster.Append(expected.back());
      }
    }
    ASSERT_TRUE(UpdatePlayer(c.user_name, [](PlayerRecord& record) { record.weight += 5; }));
    EXPECT_EQ(AddWinScore(c.user_name), 1200);
    EXPECT_EQ(FindPlayer(c.user_name)->number, own);
    expected[static_cast<std::size_t>(own - 1)].weight = 215;
    expected[static_cast<std::size_t>(own - 1)].score = 1200;
    EXPECT_EQ(Slurp(), support::RosterBytes(expected));

    // The next call: a name that fits finds its record, a longer one is enrolled again.
    ForgetEnrolment();
    found = FindPlayer(c.user_name);
    EXPECT_EQ(found.has_value(), c.user_name.size() <= kNameWidth);
    if (found) {
      EXPECT_EQ(found->number, own);
    }
  }
}

// The call's own record counts only while it is the wrestler the call wrote: a wrestler cleared
// meanwhile, or another one at that number after a new season, is not written into.
TEST_F(RosterTest, AClearedOwnRecordIsNotWrittenInto) {
  const std::string name = "Bartholomew Fitzgerald Moore";
  ForgetEnrolment();
  ASSERT_EQ(EnrolPlayer(name, Player("")), 1);
  PlayerRecord cleared = Player("deleted");
  {
    Roster roster;
    roster.Write(1, cleared);
  }
  EXPECT_FALSE(FindPlayer(name));
  EXPECT_FALSE(AddWinScore(name));
  EXPECT_EQ(EnrolPlayer(name, Player("")), 2);
  EXPECT_EQ(AddWinScore(name), 500);
  {
    Roster roster;
    EXPECT_EQ(roster.Read(1), cleared);
  }
  // A new season empties the roster and another caller under the same first 25 characters
  // enrols at that number: not this call's wrestler either.
  fs::resize_file(std::string(kRosterFile), 0);
  PlayerRecord other = Player(text::UpperCase(name), "OTHER");
  {
    Roster roster;
    roster.Append(other);
    roster.Append(other);
  }
  EXPECT_FALSE(AddWinScore(name));
  EXPECT_EQ(Slurp(), support::RosterBytes({other, other}));
}

// Two nodes at once: enrolments never share a record and no win is lost.
TEST_F(RosterTest, TwoProcessesEnrolAndWinWithoutLosingAnything) {
  EnrolPlayer("SHARED", Player(""));
  auto work = [](const std::string& prefix) {
    for (int i = 0; i < 30; ++i) {
      EnrolPlayer(prefix + std::to_string(i), Player(""));
      AddWinScore("shared");
    }
  };
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    int status = 0;
    try {
      work("CHILD ");
    } catch (...) {
      status = 1;
    }
    ::_exit(status);
  }
  work("PARENT ");
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

  Roster roster;
  ASSERT_EQ(roster.Count(), 61);
  std::set<std::string> names;
  for (std::int32_t number = 1; number <= roster.Count(); ++number) {
    names.insert(roster.Read(number).name.Trimmed());
  }
  EXPECT_EQ(names.size(), 61u);
  EXPECT_EQ(roster.Lookup("SHARED")->record.score, 60 * 500);
}

}  // namespace
}  // namespace game
