// Paging a text file and offering the top-ten list, as the caller sees them in a whole call.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "door/vantry/state.h"
#include "door/vantry/vantry.h"
#include "support/shared_files.h"
#include "support/sim_call.h"

namespace {

namespace fs = std::filesystem;
using support::SimCall;

using support::Door;

std::string NumberedLines(int count) {
  std::string text;
  for (int n = 1; n <= count; ++n) text += "Line " + std::to_string(n) + "\r\n";
  return text;
}

std::function<void()> Show(std::string name) {
  return [name]() mutable { door::ShowTextFile(name); };
}

TEST(ShowTextFileCall, PagesTwentyOneLinesAtATime) {
  SimCall call;
  call.folder.WriteCall();
  call.folder.WriteFile("PAGES.TXT", NumberedLines(45));
  std::vector<std::string> pages;
  auto page = [&](std::string answer) {
    return [&, answer] {
      std::string shown;
      for (int row = 1; row <= 22; ++row) shown += call.caller.RowText(row).substr(0, 8) + "|";
      pages.push_back(shown);
      call.sim.line.Inject(answer);
    };
  };
  call.DoWhen("to Exit", page("\r")).DoWhen("to Exit", page("\r")).DoWhen("Press", page("\r"));
  call.Run(Door(Show("  PAGES.TXT ")));
  ASSERT_EQ(pages.size(), 3u);
  auto expected = [](int first, int last) {
    std::string shown;
    for (int row = 1; row <= 22; ++row) {
      int n = first + row - 1;
      std::string text = n <= last ? "Line " + std::to_string(n) : "";
      text.resize(8, ' ');
      shown += text + "|";
    }
    return shown;
  };
  EXPECT_EQ(pages[0], expected(1, 21));
  EXPECT_EQ(pages[1], expected(22, 42));
  EXPECT_EQ(pages[2], expected(43, 45));
  EXPECT_EQ(call.caller.Foreground(1, 1), 15);
}

TEST(ShowTextFileCall, EStopsReadingAndStillAsksForEnter) {
  SimCall call;
  call.folder.WriteCall();
  call.folder.WriteFile("PAGES.TXT", NumberedLines(45));
  bool asked_enter = false;
  call.When("to Exit", "E").DoWhen("Press", [&] {
    asked_enter = true;
    call.sim.line.Inject("\r");
  });
  call.Run(Door(Show("PAGES.TXT")));
  EXPECT_TRUE(asked_enter);
  EXPECT_EQ(call.sim.line.sent().find("Line 22"), std::string::npos);
}

TEST(ShowTextFileCall, AnsiLinesEndingInASequenceGetNoLineEndAndNoPage) {
  SimCall call;
  call.folder.WriteCall();
  std::string art;
  for (int n = 1; n <= 30; ++n) art += "\x1b[1;31mX" + std::to_string(n) + "\x1b[0m\r\n";
  art += "\x1b[2;5Hcounted\r\n";  // ESC only at its start: a counted ANSI line
  call.folder.WriteFile("ART.ANS", art);
  call.When("Press", "\r");
  call.Run(Door(Show("ART.ANS")));
  const std::string& sent = call.sim.line.sent();
  EXPECT_EQ(sent.find("to Continue or"), std::string::npos);  // no page prompt
  // Sent unchanged, each followed by NUL, without line ends in between.
  std::string run;
  for (int n = 1; n <= 30; ++n) run += "\x1b[1;31mX" + std::to_string(n) + "\x1b[0m" + '\0';
  run += "\x1b[2;5Hcounted" + std::string(1, '\0') + "\r\n";
  EXPECT_NE(sent.find(run), std::string::npos);
  EXPECT_EQ(call.caller.Text(2, 5, 7), "counted");
  // The local ANSI interpreter drew the same.
  EXPECT_EQ(call.sim.console.RowText(2).substr(4, 7), "counted");
}

// A paged file is read to 64 KiB at most; what lies past that is never sent.
TEST(ShowTextFileCall, AHugeFileIsReadTo64KiB) {
  SimCall call;
  call.folder.WriteCall();
  call.folder.WriteFile("HUGE.ANS",
                        "\x1b[0m" + std::string(100 * 1024, 'x') + "\r\nPAST THE BOUND\r\n");
  call.When("Press", "\r");
  EXPECT_EQ(call.Run(Door(Show("HUGE.ANS"))), door::kExitNormal);
  const std::string& sent = call.sim.line.sent();
  EXPECT_EQ(sent.find("PAST THE BOUND"), std::string::npos);
  EXPECT_NE(sent.find("\x1b[0m" + std::string(64 * 1024 - 4, 'x') + '\0'), std::string::npos);
}

TEST(ShowTextFileCall, MissingAndEmptyFiles) {
  SimCall call;
  call.folder.WriteCall();
  call.folder.WriteFile("EMPTY.TXT", "");
  bool enter_asked = false;
  call.DoWhen("Press", [&] {
    enter_asked = true;
    call.sim.line.Inject("\r");
  });
  call.Run(Door([] {
    std::string missing = "NOPE.TXT";
    door::ShowTextFile(missing);
    std::string empty = "EMPTY.TXT";
    door::ShowTextFile(empty);
  }));
  std::size_t found = call.sim.line.sent().find("File not found!\a");
  EXPECT_NE(found, std::string::npos);
  EXPECT_TRUE(enter_asked);
}

class OfferTopTenCall : public ::testing::Test {
 protected:
  void SetUp() override { call.folder.WriteCall(); }
  SimCall call;
};

TEST_F(OfferTopTenCall, YesShowsTheListInItsColours) {
  bool shown = false;
  call.When("[Y/n] >", "y").DoWhen("Press", [&] {
    shown = true;
    EXPECT_EQ(call.caller.RowText(1).substr(28, 23), "Brawlton Top Ten Scores");
    EXPECT_EQ(call.caller.Foreground(1, 29), 15);
    EXPECT_EQ(call.caller.Foreground(2, 23), 10);
    EXPECT_EQ(call.caller.Foreground(3, 1), 14);
    EXPECT_EQ(call.caller.Text(4, 11, 14), " 1. John Smith");
    EXPECT_EQ(call.caller.Text(4, 60, 4), "1500");
    EXPECT_EQ(call.caller.Foreground(4, 12), 12);
    EXPECT_EQ(call.caller.Foreground(5, 12), 11);
    EXPECT_EQ(call.caller.Foreground(14, 1), 14);
    call.sim.line.Inject("\r");
  });
  call.Run(Door([] {
    door::UpdateTopTen(1500);
    door::OfferTopTen();
  }));
  EXPECT_TRUE(shown);
}

TEST_F(OfferTopTenCall, NoShowsNothing) {
  call.folder.WriteFile("BRT1.BUL", "BRT1.BLT\r\n" + std::string(10 * 11, '0'));
  call.When("[Y/n] >", "n");
  call.Run(Door([] { door::OfferTopTen(); }));
  EXPECT_EQ(call.sim.line.sent().find("Top Ten Scores"), std::string::npos);
}

// A list that cannot be read heals and is shown, and the call goes on: a missing list file is
// written anew from the data file; a data file that is no list is kept aside, noted in
// VANTRY.ERR, and a fresh list is shown.
TEST(OfferTopTenHeal, AListThatCannotBeReadHealsAndIsShown) {
  struct Case {
    const char* what;
    std::function<void(const support::PlayFolder&)> damage;
    const char* first_place;
    bool noted;
  };
  const Case cases[] = {
      {"no plain list", [](const support::PlayFolder& f) { fs::remove(f.PathOf("BRT1.BLT")); },
       " 1. Ann", false},
      {"garbage for a data file",
       [](const support::PlayFolder& f) {
         f.WriteFile("BRT1.BUL", "\x01\xfe garbage of more than ten bytes");
       },
       " 1. NO NAME", true},
      {"an empty list name",
       [](const support::PlayFolder& f) {
         std::string data = f.ReadFile("BRT1.BUL");
         f.WriteFile("BRT1.BUL", data.substr(data.find("\r\n")));
       },
       " 1. NO NAME", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SimCall offer;
    offer.folder.WriteCall();
    support::WriteTopTen(offer.folder.path(), {{{4000, "Ann"}}});
    c.damage(offer.folder);
    std::string shown;
    offer.When("[Y/n] >", "\r").DoWhen("Press", [&] {
      shown = offer.caller.Text(4, 11, 11);
      offer.sim.line.Inject("\r");
    });
    EXPECT_EQ(offer.Run(Door([] { door::OfferTopTen(); })), door::kExitNormal);
    EXPECT_EQ(shown.substr(0, std::string(c.first_place).size()), c.first_place);
    EXPECT_EQ(support::TopTenProblems(offer.folder.path()), "");
    EXPECT_EQ(offer.folder.ReadFile("VANTRY.ERR").find("Vantry: BRT1.BUL ") == 0, c.noted)
        << offer.folder.ReadFile("VANTRY.ERR");
  }
}

TEST_F(OfferTopTenCall, ADamagedDataFileIsDeletedAndReported) {
  call.folder.WriteFile("BRT1.BUL", "123456789");
  bool reported = false;
  call.When("[Y/n] >", "\r").DoWhen("Press", [&] {
    reported = call.caller.Contains("Sorry, couldn't find the Top Ten List!");
    call.sim.line.Inject("\r");
  });
  call.Run(Door([] { door::OfferTopTen(); }));
  EXPECT_TRUE(reported);
  EXPECT_FALSE(call.folder.Exists("BRT1.BUL"));
}

}  // namespace
