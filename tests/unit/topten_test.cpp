// The top-ten list: the merge of a score, the data-file reader, the G rule, the "####" form and
// the three files that UpdateTopTen writes, byte for byte.
#include "door/vantry/topten.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <sstream>

#include "door/vantry/kit.h"
#include "door/vantry/state.h"
#include "door/vantry/vantry.h"
#include "support/shared_files.h"

namespace door {
namespace {

namespace fs = std::filesystem;

TopTenList ListOf(std::vector<TopTenEntry> entries) {
  TopTenList list{};
  for (std::size_t i = 0; i < entries.size(); ++i) list[i] = entries[i];
  return list;
}

TEST(TopTenMerge, Cases) {
  const TopTenList ladder = ListOf({{4000, "A"},
                                    {3000, "B"},
                                    {2500, "C"},
                                    {2000, "D"},
                                    {1500, "E"},
                                    {1200, "F"},
                                    {1000, "Me"},
                                    {800, "G"},
                                    {700, "H"},
                                    {600, "I"}});
  struct Case {
    const char* what;
    TopTenList before;
    double score;
    const char* user;
    TopTenList after;
  };
  const Case cases[] = {
      {"own place 4 rises to 1500 below 2000: nothing else moves",
       ListOf({{5000, "A"}, {3000, "B"}, {2000, "C"}, {1000, "Me"}, {900, "D"}}), 1500, "Me",
       ListOf({{5000, "A"}, {3000, "B"}, {2000, "C"}, {1500, "Me"}, {900, "D"}})},
      {"own place 7 rises to 3500: places 2-6 move down, the old entry is overwritten", ladder,
       3500, "Me",
       ListOf({{4000, "A"},
               {3500, "Me"},
               {3000, "B"},
               {2500, "C"},
               {2000, "D"},
               {1500, "E"},
               {1200, "F"},
               {800, "G"},
               {700, "H"},
               {600, "I"}})},
      {"equal to the tenth does not enter", ladder, 600, "New", ladder},
      {"a tie ranks below the listed score; the tenth drops out", ladder, 2500, "New",
       ListOf({{4000, "A"},
               {3000, "B"},
               {2500, "C"},
               {2500, "New"},
               {2000, "D"},
               {1500, "E"},
               {1200, "F"},
               {1000, "Me"},
               {800, "G"},
               {700, "H"}})},
      {"own higher entry is not lowered", ladder, 900, "Me", ladder},
      {"own equal entry is not duplicated", ladder, 1000, "Me", ladder},
      {"names are compared exactly: other case is another caller", ladder, 900, "ME",
       ListOf({{4000, "A"},
               {3000, "B"},
               {2500, "C"},
               {2000, "D"},
               {1500, "E"},
               {1200, "F"},
               {1000, "Me"},
               {900, "ME"},
               {800, "G"},
               {700, "H"}})},
      {"fresh list: a positive score takes place 1", TopTenList{}, 500, "John Smith",
       ListOf({{500, "John Smith"}})},
      {"a loss changes nothing", TopTenList{}, 0, "John Smith", TopTenList{}},
  };
  for (const Case& c : cases) {
    TopTenList list = c.before;
    bool changed = MergeTopTen(list, c.score, c.user);
    EXPECT_EQ(list, c.after) << c.what;
    EXPECT_EQ(changed, c.after != c.before) << c.what;
  }
}

TEST(TopTenDataFile, EntryLines) {
  struct Case {
    const char* line;
    double score;
    const char* name;
  };
  const Case cases[] = {
      {"0,NO NAME", 0, "NO NAME"},
      {" 1500 ,John Smith", 1500, "John Smith"},
      {"12,Smith, John, Jr.", 12, "Smith, John, Jr."},  // the first comma ends the score
      {" ,  padded name ", 0, "  padded name "},        // blanks of the name are kept
      {" 1 500 ,X", 1500, "X"},                         // blanks in the number are ignored
      {"-20,Y", -20, "Y"},
      {"abc,Z", 0, "Z"},
      {"no comma at all", 0, ""},
      {"", 0, ""},
  };
  for (const Case& c : cases) {
    TopTenEntry entry = ParseTopTenEntry(c.line);
    EXPECT_EQ(entry.score, c.score) << c.line;
    EXPECT_EQ(entry.name, c.name) << c.line;
  }
}

TEST(TopTenDataFile, NeedsElevenLinesAndIgnoresMore) {
  std::vector<std::string> lines = FreshTopTenLines("BRT1");
  ASSERT_EQ(lines.size(), 11u);
  EXPECT_EQ(lines[0], "BRT1.BLT");
  EXPECT_EQ(lines[10], "0,NO NAME");
  lines.push_back("99999,Ignored");
  TopTenData data = ParseTopTenData(lines);
  EXPECT_EQ(data.list_name, "BRT1.BLT");
  EXPECT_EQ(data.entries, TopTenList{});
  lines.resize(10);
  try {
    ParseTopTenData(lines);
    ADD_FAILURE() << "ten lines were accepted";
  } catch (const RuntimeFault& fault) {
    EXPECT_EQ(fault.error_number, 62);
  }
}

// Line 1 names the list files, which are replaced whole: only files of their own in the game
// folder, never one of the door's, whatever the case.
TEST(TopTenNames, TheListFileIsABareNameOfItsOwn) {
  const std::vector<std::string> own = {"Users.Dat", "PLAYER.HLP", "node7.conf"};
  const std::pair<const char*, bool> cases[] = {
      {"BRT1.BLT", true},      {"TOPTEN.BLT", true},
      {"TOPSCORE", true},      {"scores.txt", true},
      {"BRT1G.BLT", true},     {"", false},
      {"   ", false},          {".", false},
      {"..", false},           {" .. ", false},
      {"../x", false},         {"lists/top.txt", false},
      {"/etc/passwd", false},  {"Users.Dat", false},
      {"USERS.DAT", false},    {"BRT1.BUL", false},
      {"brt1.bul", false},     {"BRT1.LCK", false},
      {"VANTRY.ERR", false},   {"PLAYER.HLP", false},
      {"node7.conf", false},   {"brawlton.cfg", false},
      {"NODE1.CFG", false},    {"DOOR.SYS", false},
      {"door32.sys", false},   {"PCBOARD.SYS", false},
      {"USERS.SYS", false},    {"CALLINFO.BBS", false},
      {"DORINFO1.DEF", false}, {"DORINFO.DEF", false},  // its coloured twin would be DORINFOG.DEF
  };
  for (const auto& [name, allowed] : cases) {
    EXPECT_EQ(ListFileNameFault(name, "BRT1", own).empty(), allowed) << "\"" << name << "\"";
  }
  // A data file whose line 1 is refused is damaged as a whole.
  std::vector<std::string> lines = FreshTopTenLines("BRT1");
  EXPECT_EQ(TopTenDataFault(lines, "BRT1", own), "");
  lines[0] = "Users.Dat";
  EXPECT_NE(TopTenDataFault(lines, "BRT1", own).find("Users.Dat"), std::string::npos);
}

TEST(TopTenNames, GRule) {
  const std::pair<const char*, const char*> cases[] = {
      {"BRT1.BLT", "BRT1G.BLT"},
      {"TOPTEN.BLT", "TOPTENG.BLT"},
      {"TOPSCORE.BLT", "TOPSCORG.BLT"},
      {"TOPTEN", "TOPTENG"},
      {"TOPSCORE", "TOPSCORG"},
      {"LONGERNAME", "LONGERNG"},
      {"TOPSCORES.LST", "TOPSCORG.LST"},
      {"ABCDEFG.X", "ABCDEFGG.X"},
      {".BLT", "G.BLT"},
      {"A.B.C", "AG.B.C"},
      // A path: the rule cuts and marks its file-name part only.
      {"/srv/x/list.txt", "/srv/x/listG.txt"},
      {"/srv/x.y/TOPSCORES", "/srv/x.y/TOPSCORG"},
      {"../lists/TOPSCORES.LST", "../lists/TOPSCORG.LST"},
      {"a.long.folder/B.BLT", "a.long.folder/BG.BLT"},
  };
  for (const auto& [plain, coloured] : cases) EXPECT_EQ(ColouredListName(plain), coloured) << plain;
  EXPECT_EQ(TopTenDataName(" BRT1 "), "BRT1.BUL");
  EXPECT_EQ(TopTenLockName("BRT1"), "BRT1.LCK");
}

TEST(TopTenLines, ScoreFieldAndLongNames) {
  const std::pair<double, const char*> scores[] = {
      {0, "   0"},  {1500, "1500"},    {9999, "9999"},    {10000, "%10000"},
      {-5, "  -5"}, {-1000, "%-1000"}, {32767, "%32767"}, {12.5, "  13"},
  };
  for (const auto& [score, text] : scores) EXPECT_EQ(ScoreField(score), text) << score;

  // Rank text up to column 59: the score still stands in columns 60-63 of the same line.
  std::string name45(45, 'N');
  EXPECT_EQ(PlainEntryLines(1, {1500, name45}),
            std::vector<std::string>{std::string(10, ' ') + " 1. " + name45 + "1500"});
  // Rank text reaching column 60: the score moves to column 60 of a line of its own.
  std::string name46(46, 'N');
  EXPECT_EQ(PlainEntryLines(1, {10000, name46}),
            (std::vector<std::string>{std::string(10, ' ') + " 1. " + name46,
                                      std::string(59, ' ') + "%10000"}));
  EXPECT_EQ(ColouredEntryLine(2, {10000, name46}),
            "\x1b[1;36;40m\x1b[11C 2. " + name46 + "\x1b[1;36;40m\x1b[-1C%10000");
  // Place 10 starts one column further left, so that the dots line up.
  EXPECT_EQ(PlainEntryLines(10, {0, "NO NAME"}),
            std::vector<std::string>{std::string(9, ' ') + " 10. NO NAME" + std::string(38, ' ') +
                                     "   0"});
}

// UpdateTopTen and its files, in a folder of their own, with a clock and a keyboard that
// the test sets.
class FixedClock : public platform::Clock {
 public:
  platform::TimeOfDay now{10, 5, 30, 0};
  platform::CalendarDate today{1993, 12, 24};
  platform::TimeOfDay Now() const override { return now; }
  platform::CalendarDate Today() const override { return today; }
};

class NoKeys : public platform::Keyboard {
 public:
  std::optional<platform::PcKey> ReadKey() override { return std::nullopt; }
};

class UpdateTopTenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/topten_test.XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir_ = pattern;
    old_dir_ = fs::current_path();
    fs::current_path(dir_);
    platform::Platform io;
    io.clock = &clock_;
    io.keyboard = &keys_;
    ResetDoor(io, "");
    state.door_id = "BRT1";
    state.program_title = "Brawlton";
    state.user_name = "John Smith";
  }
  void TearDown() override {
    fs::current_path(old_dir_);
    fs::remove_all(dir_);
  }
  static std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  static void Put(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  }

  static void WriteTopTenFiles(const TopTenList& entries) { support::WriteTopTen(".", entries); }
  static TopTenList ReadTopTen() { return support::ReadTopTen("."); }

  FixedClock clock_;
  NoKeys keys_;
  fs::path dir_, old_dir_;
};

std::string Blanks(std::size_t n) { return std::string(n, ' '); }

TEST_F(UpdateTopTenTest, FreshListAndOneScoreGiveTheThreeFilesExactly) {
  UpdateTopTen(1500);

  std::string data = "BRT1.BLT\r\n 1500 ,John Smith\r\n";
  for (int i = 0; i < 9; ++i) data += " 0 ,NO NAME\r\n";
  EXPECT_EQ(Slurp("BRT1.BUL"), data);

  std::string rule(79, '=');
  std::string plain = Blanks(28) + "Brawlton Top Ten Scores\r\n" + Blanks(22) +
                      "Last updated on 12-24-1993 at 10:05\r\n" + rule + "\r\n" + Blanks(10) +
                      " 1. John Smith" + Blanks(35) + "1500\r\n";
  for (int n = 2; n <= 9; ++n) {
    plain += Blanks(10) + " " + std::to_string(n) + ". NO NAME" + Blanks(41) + "0\r\n";
  }
  plain += Blanks(9) + " 10. NO NAME" + Blanks(41) + "0\r\n" + rule + "\r\n";
  EXPECT_EQ(Slurp("BRT1.BLT"), plain);

  std::string yellow_rule = "\x1b[1;33;40m" + std::string(79, '\xCD') + "\r\n";
  std::string coloured =
      "\x1b[1;37;40m\x1b[28CBrawlton Top Ten Scores\r\n"
      "\x1b[1;32;40m\x1b[22CLast updated on 12-24-1993 at 10:05\r\n" +
      yellow_rule + "\x1b[1;31;40m\x1b[11C 1. John Smith\x1b[1;31;40m\x1b[35C1500\r\n";
  for (int n = 2; n <= 9; ++n) {
    coloured +=
        "\x1b[1;36;40m\x1b[11C " + std::to_string(n) + ". NO NAME\x1b[1;36;40m\x1b[38C   0\r\n";
  }
  coloured += "\x1b[1;36;40m\x1b[10C 10. NO NAME\x1b[1;36;40m\x1b[38C   0\r\n" + yellow_rule;
  EXPECT_EQ(Slurp("BRT1G.BLT"), coloured);

  EXPECT_EQ(state.top_ten_list_name, "BRT1.BLT");
  // Only the three files and the lock are left: no temporary files.
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(".")) names.insert(entry.path().filename());
  EXPECT_EQ(names, (std::set<std::string>{"BRT1.BLT", "BRT1.BUL", "BRT1.LCK", "BRT1G.BLT"}));
}

TEST_F(UpdateTopTenTest, ALossRewritesOnlyTheUpdateLine) {
  UpdateTopTen(1500);
  std::string data = Slurp("BRT1.BUL");
  std::string plain = Slurp("BRT1.BLT");
  clock_.now = {23, 59, 0, 0};
  UpdateTopTen(0);
  EXPECT_EQ(Slurp("BRT1.BUL"), data);
  std::string expected = plain;
  std::string old_update = "10:05";
  expected.replace(expected.find(old_update), old_update.size(), "23:59");
  EXPECT_EQ(Slurp("BRT1.BLT"), expected);
}

// What a killed update, a sysop or a damaged disk may leave of the three files, and what the
// next look at them makes of it: the champion screen's CheckTopTen at the start of every call,
// and UpdateTopTen (a loss, which changes no entry). Either way the three files agree again,
// hold the list the data file held or a fresh one, and no staged file of theirs remains.
TEST_F(UpdateTopTenTest, DamagedFilesHeal) {
  const TopTenList good = ListOf({{4000, "Ann"}, {3000, "Bob"}});
  const TopTenList fresh{};
  auto rendered = [](const TopTenList& entries) {
    TopTenData data{"BRT1.BLT", entries};
    return RenderTopTen(data, "Brawlton", {1993, 12, 1}, {8, 0, 0, 0});
  };
  std::string garbage;
  std::uint32_t seed = 12345;
  for (int i = 0; i < 300; ++i) {
    seed = seed * 1103515245 + 12345;
    garbage += static_cast<char>(seed >> 24);
  }
  std::string good_data = rendered(good).data;
  auto with_line = [&](std::size_t number, const std::string& line) {
    std::string data;
    std::istringstream lines(good_data);
    std::size_t at = 0;
    for (std::string text; std::getline(lines, text);) {
      data += (++at == number ? line : text.substr(0, text.size() - 1)) + "\r\n";
    }
    return data;
  };
  struct Case {
    const char* what;
    std::function<void()> damage;
    bool kept_aside;  // the data file moved aside, a note in VANTRY.ERR, a fresh list
    const TopTenList& after;
  };
  const Case cases[] = {
      {"no data file", [] { fs::remove("BRT1.BUL"); }, false, fresh},
      {"a data file of 9 bytes", [] { Put("BRT1.BUL", "BRT1.BLT\r"); }, false, fresh},
      {"a data file of one line", [] { Put("BRT1.BUL", "BRT1.BLT\r\n 1 ,X\r\n"); }, true, fresh},
      {"an empty list name", [&] { Put("BRT1.BUL", with_line(1, "")); }, true, fresh},
      {"a blank list name", [&] { Put("BRT1.BUL", with_line(1, "   ")); }, true, fresh},
      {"garbage", [&] { Put("BRT1.BUL", garbage); }, true, fresh},
      {"ESC in a name", [&] { Put("BRT1.BUL", with_line(3, " 3000 ,\x1b[2JBob")); }, true, fresh},
      {"a data file past 64 KiB", [&] { Put("BRT1.BUL", std::string(70 * 1024, 'L') + good_data); },
       true, fresh},
      {"no plain list", [] { fs::remove("BRT1.BLT"); }, false, good},
      {"no coloured list", [] { fs::remove("BRT1G.BLT"); }, false, good},
      {"both lists of an older update (killed after the data file's rename)",
       [&] {
         Put("BRT1.BLT", rendered(ListOf({{3000, "Bob"}})).plain);
         Put("BRT1G.BLT", rendered(ListOf({{3000, "Bob"}})).coloured);
       },
       false, good},
      {"the coloured list of an older update (killed between the lists' renames)",
       [&] {
         Put("BRT1G.BLT", rendered(ListOf({{3000, "Bob"}})).coloured);
       },
       false, good},
      {"a plain list cut short", [] { Put("BRT1.BLT", Slurp("BRT1.BLT").substr(0, 300)); }, false,
       good},
      {"staged files of a killed update",
       [] {
         Put("BRT1.BUL.999.0.tmp", "new data");
         Put("BRT1.BLT.999.1.tmp", "new list");
         Put("BRT1G.BLT.999.2.tmp", "");
       },
       false, good},
  };
  for (bool by_update : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (by_update ? ", by UpdateTopTen" : ", by CheckTopTen"));
      for (const auto& entry : fs::directory_iterator(".")) fs::remove_all(entry.path());
      WriteTopTenFiles(good);
      Put("DOOR.SYS.999.3.tmp", "another writer's");  // not a top-ten file: stays
      c.damage();
      const std::string damaged = Slurp("BRT1.BUL");
      if (by_update) {
        UpdateTopTen(0);
      } else {
        CheckTopTen();
      }
      EXPECT_EQ(support::TopTenProblems("."), "");
      EXPECT_EQ(support::ReadTopTen("."), c.after);
      EXPECT_EQ(state.top_ten_list_name, "BRT1.BLT");
      std::set<std::string> names;
      for (const auto& entry : fs::directory_iterator(".")) names.insert(entry.path().filename());
      std::set<std::string> expected = {"BRT1.BLT", "BRT1.BUL", "BRT1.LCK", "BRT1G.BLT",
                                        "DOOR.SYS.999.3.tmp"};
      if (c.kept_aside) {
        expected.insert({"BRT1.BUL.19931224-100530", "VANTRY.ERR"});
        EXPECT_EQ(Slurp("BRT1.BUL.19931224-100530"), damaged);
        const std::string note = Slurp("VANTRY.ERR");
        EXPECT_EQ(note.rfind("Vantry: BRT1.BUL ", 0), 0u) << note;
        EXPECT_NE(note.find("; kept as BRT1.BUL.19931224-100530, a fresh list started ON "
                            "12-24-1993 AT 10:05:30\r\n"),
                  std::string::npos)
            << note;
      }
      EXPECT_EQ(names, expected);
    }
  }
}

// A second damaged file in the same second is kept beside the first, not over it.
TEST_F(UpdateTopTenTest, DamagedFilesAreKeptApart) {
  Put("BRT1.BUL", "first damaged file\r\n");
  CheckTopTen();
  Put("BRT1.BUL", "second damaged file\r\n");
  UpdateTopTen(1500);
  EXPECT_EQ(Slurp("BRT1.BUL.19931224-100530"), "first damaged file\r\n");
  EXPECT_EQ(Slurp("BRT1.BUL.19931224-100530-2"), "second damaged file\r\n");
  EXPECT_EQ(ReadTopTen()[0], (TopTenEntry{1500, "John Smith"}));
}

TEST_F(UpdateTopTenTest, TheFirstLineNamesTheListFiles) {
  std::string data = "TOPTEN.BLT\r\n 4000 ,Ann\r\n";
  for (int i = 0; i < 9; ++i) data += "0,NO NAME\r\n";
  data += "this twelfth line is lost\r\n";
  Put("BRT1.BUL", data);
  UpdateTopTen(2000);
  EXPECT_EQ(state.top_ten_list_name, "TOPTEN.BLT");
  EXPECT_TRUE(fs::exists("TOPTEN.BLT"));
  EXPECT_TRUE(fs::exists("TOPTENG.BLT"));
  EXPECT_FALSE(fs::exists("BRT1.BLT"));
  std::string expected = "TOPTEN.BLT\r\n 4000 ,Ann\r\n 2000 ,John Smith\r\n";
  for (int i = 0; i < 8; ++i) expected += " 0 ,NO NAME\r\n";
  EXPECT_EQ(Slurp("BRT1.BUL"), expected);

  // A list in another folder is no list of the game folder: the data file is kept aside and a
  // fresh list started under the default name; nothing is written in the other folder.
  fs::create_directory("lists.d");
  Put("BRT1.BUL", "lists.d/top.txt" + expected.substr(expected.find("\r\n")));
  UpdateTopTen(3000);
  EXPECT_TRUE(fs::is_empty("lists.d"));
  EXPECT_EQ(state.top_ten_list_name, "BRT1.BLT");
  EXPECT_NE(Slurp("BRT1.BLT").find(" 1. John Smith"), std::string::npos);
  std::set<std::string> names;
  for (const auto& entry : fs::recursive_directory_iterator(".")) {
    std::string name = entry.path().string();
    if (name.starts_with("./BRT1.BUL.")) name = "./BRT1.BUL.(kept)";
    names.insert(name);
  }
  EXPECT_EQ(names, (std::set<std::string>{"./BRT1.BUL", "./BRT1.BUL.(kept)", "./BRT1.LCK",
                                          "./TOPTEN.BLT", "./TOPTENG.BLT", "./BRT1.BLT",
                                          "./BRT1G.BLT", "./VANTRY.ERR", "./lists.d"}));
}

// Two nodes updating at once: every score that belongs in the list ends up in it.
TEST_F(UpdateTopTenTest, TwoProcessesLoseNoUpdate) {
  auto play = [](const std::string& prefix, int base) {
    for (int i = 1; i <= 5; ++i) {
      state.user_name = prefix + std::to_string(i);
      UpdateTopTen(base + 1000 * i);
    }
  };
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    int status = 0;
    try {
      play("Child ", 500);
    } catch (...) {
      status = 1;
    }
    ::_exit(status);
  }
  play("Parent ", 0);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

  std::ifstream in("BRT1.BUL", std::ios::binary);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line.substr(0, line.size() - 1));
  TopTenData data = ParseTopTenData(lines);
  TopTenList expected{};
  for (int i = 5; i >= 1; --i) {
    expected[2 * (5 - i)] = {500.0 + 1000 * i, "Child " + std::to_string(i)};
    expected[2 * (5 - i) + 1] = {1000.0 * i, "Parent " + std::to_string(i)};
  }
  EXPECT_EQ(data.entries, expected);
}

}  // namespace
}  // namespace door
