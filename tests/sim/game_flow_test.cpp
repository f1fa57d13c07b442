// Whole calls of the game from the music question to the farewell: the greeting screens, the
// instructions, the roster lookup and enrolment, the weight gate and training, the way into the
// match, and the top-ten offer.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "door/vantry/kit.h"
#include "door/vantry/random.h"
#include "game/brt1/main_flow.h"
#include "game/brt1/roster.h"
#include "game/grapp/opponent.h"
#include "game/lifting1/art.h"
#include "support/shared_files.h"
#include "support/sim_call.h"

namespace {

using support::CallerScreen;
using support::SimCall;

void Flow() { game::Brt1Main(); }

int Centre(std::size_t length) { return (80 - static_cast<int>(length)) / 2; }

bool CentredAt(const CallerScreen& screen, int row, const std::string& text, int colour) {
  int col = Centre(text.size());
  return screen.Text(row, col, static_cast<int>(text.size())) == text &&
         screen.Foreground(row, col) == colour;
}

std::string TrimRight(std::string text) { return text.erase(text.find_last_not_of(' ') + 1); }

game::PlayerRecord Wrestler(std::string name, std::int16_t weight) {
  game::PlayerRecord record;
  record.name.Set(name);
  record.height.Set("6'1''");
  record.age.Set("28");
  record.nickname.Set("the hammer");
  record.weight = weight;
  record.score = 1000;
  return record;
}

bool Sent(const SimCall& call, std::string_view text) {
  return call.sim.line.sent().find(text) != std::string::npos;
}

// Skips the music and the instructions.
void Greeted(SimCall& call) {
  call.When("music capabilities? ", "n").When("instructions? (Y/N) ", "n");
}

TEST(GameFlowCall, ANewPlayerOnAFreshBoardEnrolsTrainsAndDeclinesTheRing) {
  SimCall call;
  call.folder.WriteCall();
  bool title = false, champion = false, gate = false, trained = false;
  int bells_at_age = 0, bells_at_sex = 0;

  call.When("music capabilities? ", "y");
  call.DoWhen(game::TitleCredits()[3], [&] {
    title = true;
    CallerScreen& s = call.caller;
    for (std::size_t i = 0; i < game::TitleLogo().size(); ++i) {
      EXPECT_TRUE(CentredAt(s, 1 + static_cast<int>(i), game::TitleLogo()[i], 9)) << i;
    }
    EXPECT_TRUE(CentredAt(s, 9, "Brawlton", 12));
    for (int row : {11, 13, 15, 17}) EXPECT_TRUE(CentredAt(s, row, game::TitleFrameSide(), 15));
    for (int row : {12, 14, 16}) EXPECT_TRUE(CentredAt(s, row, game::TitleFrameRule(), 15));
    for (int row : {18, 23}) EXPECT_TRUE(CentredAt(s, row, game::TitleFrameSolid(), 15));
    for (int i = 0; i < 4; ++i) {
      EXPECT_TRUE(CentredAt(s, 19 + i, game::TitleCredits()[static_cast<std::size_t>(i)], 15));
    }
    EXPECT_EQ(s.RowText(10), std::string(80, ' '));
  });
  call.DoWhen("is the...", [&] {
    champion = true;
    CallerScreen& s = call.caller;
    EXPECT_TRUE(CentredAt(s, 4, "NO NAME", 9)) << s.Dump();
    EXPECT_TRUE(CentredAt(s, 5, "is the...", 15));
    for (std::size_t i = 0; i < game::ChampionBelt().size(); ++i) {
      EXPECT_TRUE(CentredAt(s, 7 + static_cast<int>(i), game::ChampionBelt()[i], 12)) << i;
    }
  });
  call.When("instructions? (Y/N) ", "n");
  call.DoWhen("New Player? (Y/N) ", [&] {
    EXPECT_TRUE(CentredAt(call.caller, 7, "New Player? (Y/N) ", 15));
    call.sim.line.Inject("n");
  });
  call.When("New Player? (Y/N) ", "y");
  call.DoWhen("What's your height (Example 5'11'')? ", [&] {
    CallerScreen& s = call.caller;
    EXPECT_EQ(s.Text(9, 1, 61), "You are a new player.  Please answer the following questions.");
    EXPECT_EQ(s.Foreground(9, 1), 4);
    EXPECT_TRUE(CentredAt(s, 12, "What's your height (Example 5'11'')? ", 15));
    call.sim.line.Inject("5'11''\r");
  });
  call.DoWhen("What's your age? ", [&] {
    bells_at_age = call.sim.dos.bells;
    call.sim.line.Inject("\r");
  });
  call.DoWhen("What's your age? ", [&] {
    EXPECT_EQ(call.sim.dos.bells, bells_at_age + 1);  // the empty answer beeped locally
    EXPECT_TRUE(CentredAt(call.caller, 13, "What's your age? ", 15));
    call.sim.line.Inject("30");
  });
  call.DoWhen("What's your sex? (M/F) ", [&] {
    bells_at_sex = call.sim.dos.bells;
    EXPECT_TRUE(CentredAt(call.caller, 14, "What's your sex? (M/F) ", 15));
    call.sim.line.Inject("x");
  });
  call.DoWhen("What's your sex? (M/F) ", [&] {
    EXPECT_EQ(call.sim.dos.bells, bells_at_sex);  // no beep for an answer of no choice
    call.sim.line.Inject("m");
  });
  call.DoWhen("What do you call yourself, Tough Guy? ", [&] {
    EXPECT_TRUE(CentredAt(call.caller, 15, "What do you call yourself, Tough Guy? ", 4));
    call.sim.line.Inject("abcdefghijklmnopqrstuvwxyz1234\r");
  });
  call.DoWhen("Do you wish to lift weights? (y/n) ", [&] {
    gate = true;
    CallerScreen& s = call.caller;
    int bells = s.bells();
    EXPECT_TRUE(
        CentredAt(s, 8, "You must Weight at least 250 lbs to wrestle with the big boys!", 4));
    EXPECT_TRUE(CentredAt(s, 9, "Your current weight is only ", 4));
    EXPECT_TRUE(CentredAt(s, 10, " 205", 4));
    EXPECT_TRUE(s.Blink(10, 39));
    EXPECT_FALSE(s.Blink(9, 30));
    EXPECT_TRUE(CentredAt(s, 11, "so go lift weights until you're man enough to wrestle!!", 4));
    EXPECT_TRUE(CentredAt(s, 12, "Do you wish to lift weights? (y/n) ", 15));
    EXPECT_GE(bells, 1);
    call.sim.line.Inject("y");
  });
  call.When("Lift: ", "1\r").When("Lift: ", "3\r");
  call.DoWhen("Lift: ", [&] {
    EXPECT_EQ(call.caller.Text(20, 25, 17), "Body Weight=  212");
    call.sim.line.Inject("15\r");
  });
  call.DoWhen("Do you wish to lift weights? (y/n) ", [&] {
    trained = true;
    EXPECT_TRUE(CentredAt(call.caller, 10, " 212", 4));
    call.sim.line.Inject("n");
  });
  // The first call of a board may look at the list before any match was played.
  bool list = false;
  call.When("[Y/n] >", "y").DoWhen("Press <ENTER> to Continue", [&] {
    list = call.caller.Contains("Brawlton Top Ten Scores");
    call.sim.line.Inject("\r");
  });
  EXPECT_EQ(call.Run(Flow), door::kExitNormal);

  EXPECT_TRUE(list);
  EXPECT_TRUE(title && champion && gate && trained);
  EXPECT_EQ(call.caller.music(), std::vector<std::string>{"o1 c c c c c d e f g a b c c c c c"});
  EXPECT_FALSE(Sent(call, "Today's Matchup"));
  EXPECT_TRUE(call.caller.Contains("Thank you for using Brawlton"));

  std::vector<game::PlayerRecord> stored = support::DecodeRoster(call.folder.ReadFile("Users.Dat"));
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0].name.Text(), "JOHN SMITH               ");
  EXPECT_EQ(stored[0].height.Text(), "5'11''    ");
  EXPECT_EQ(stored[0].age.Text(), "30");
  EXPECT_EQ(stored[0].nickname.Text(), "ABCDEFGHIJKLMNOPQRSTUVWXY");
  EXPECT_EQ(stored[0].weight, 212);
  EXPECT_EQ(stored[0].score, 0);
  // The champion screen started the board's top-ten list.
  std::string data = call.folder.ReadFile("BRT1.BUL");
  EXPECT_EQ(data.substr(0, 10), "BRT1.BLT\r\n");
  EXPECT_EQ(std::count(data.begin(), data.end(), '\n'), 11);
  EXPECT_EQ(data.find("John Smith"), std::string::npos);
}

TEST(GameFlowCall, TrainingUpTo250OpensTheRing) {
  SimCall call;
  call.folder.WriteCall();
  call.folder.WriteFile("Users.Dat", support::RosterBytes({Wrestler("JOHN SMITH", 245)}));
  bool card = false, list = false;
  Greeted(call);
  call.When("Do you wish to lift weights? (y/n) ", "y");
  call.When("Lift: ", "1\r").When("Lift: ", "15\r");
  call.DoWhen("to Continue", [&] {
    card = true;
    CallerScreen& s = call.caller;
    EXPECT_EQ(s.Text(8, 10, 12), "Weight:  250");
    EXPECT_EQ(s.Text(5, 10, 25), "THE HAMMER               ");
    bool known = false;
    for (const game::Opponent& opponent : game::Opponents()) {
      known = known || TrimRight(s.Text(5, 50, 31)) == opponent.banner_name;
    }
    EXPECT_TRUE(known) << s.Dump();
    call.sim.line.Inject("\r");
  });
  call.When("Hold: ", "22\r").When("[Y/n] >", "y");
  call.DoWhen("to Continue", [&] {
    list = call.caller.Contains("Brawlton Top Ten Scores");
    call.sim.line.Inject("\r");
  });
  EXPECT_EQ(call.Run(Flow), door::kExitNormal);
  EXPECT_TRUE(card && list);
  std::vector<game::PlayerRecord> stored = support::DecodeRoster(call.folder.ReadFile("Users.Dat"));
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0].weight, 250);
  EXPECT_EQ(stored[0].score, 1000);  // a lost match leaves the score alone
  // ... and the top ten as the champion screen started it, the loser not on it.
  const std::string data = call.folder.ReadFile("BRT1.BUL");
  EXPECT_NE(data.find("\r\n 0 ,NO NAME\r\n"), std::string::npos) << data;
  EXPECT_EQ(data.find("John Smith"), std::string::npos) << data;
}

// A returning wrestler skips enrolment; at 250 lbs the match comes at once, at 249 the gate.
// Names are compared in upper case.
TEST(GameFlowCall, AReturningWrestlerGoesByWeight) {
  struct Case {
    std::int16_t weight;
    std::string user_name;
    bool ring;
  } cases[] = {{250, "John Smith", true}, {249, "john smith", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.weight);
    SimCall call;
    support::DoorSys door_sys;
    door_sys.user_name = c.user_name;
    call.folder.WriteCall(door_sys);
    game::PlayerRecord stored = Wrestler("JOHN SMITH", c.weight);
    call.folder.WriteFile("Users.Dat", support::RosterBytes({stored}));
    Greeted(call);
    if (c.ring) {
      call.DoWhen("to Continue", [&] {
        EXPECT_EQ(call.caller.Text(8, 10, 12), "Weight:  250");
        call.sim.line.Inject("\r");
      });
      call.When("Hold: ", "22\r");
    } else {
      call.DoWhen("Do you wish to lift weights? (y/n) ", [&] {
        EXPECT_TRUE(CentredAt(call.caller, 10, " 249", 4));
        call.sim.line.Inject("n");
      });
    }
    call.When("[Y/n] >", "n");
    EXPECT_EQ(call.Run(Flow), door::kExitNormal);
    EXPECT_FALSE(Sent(call, "New Player?"));
    EXPECT_EQ(Sent(call, "lift weights?"), !c.ring);
    EXPECT_EQ(Sent(call, "Today's Matchup"), c.ring);
    // Declining rewrites the record as stored, names in upper case.
    game::PlayerRecord expected = stored;
    if (!c.ring) expected.nickname.Set("THE HAMMER");
    EXPECT_EQ(call.folder.ReadFile("Users.Dat"), support::RosterBytes({expected}));
  }
}

// A name longer than the 25 characters of the field never equals a stored name, not even the
// record of the earlier call nor that of a caller named by its first 25: the caller is enrolled
// on every call, and only the record the call wrote changes.
TEST(GameFlowCall, ALongCallerNameIsEnrolledOnEveryCall) {
  support::DoorSys door_sys;
  door_sys.user_name = "Maximilian Alexander Worthington";
  std::string roster = support::RosterBytes({Wrestler("MAXIMILIAN ALEXANDER WORT", 300)});
  for (int call_number = 1; call_number <= 2; ++call_number) {
    SCOPED_TRACE(call_number);
    const std::string before = roster;
    SimCall call;
    call.folder.WriteCall(door_sys);
    call.folder.WriteFile("Users.Dat", before);
    Greeted(call);
    call.When("New Player? (Y/N) ", "y").When("height", "6'\r").When("age?", "40");
    call.When("(M/F)", "f").When("Tough Girl? ", "Maxi\r");
    call.When("lift weights? (y/n) ", "n").When("[Y/n] >", "n");
    EXPECT_EQ(call.Run(Flow), door::kExitNormal);
    roster = call.folder.ReadFile("Users.Dat");
    ASSERT_EQ(roster.size(), before.size() + game::kRecordSize);
    EXPECT_EQ(roster.substr(0, before.size()), before);
    game::PlayerRecord added = support::DecodeRoster(roster).back();
    EXPECT_EQ(added.name.Text(), "MAXIMILIAN ALEXANDER WORT");
    EXPECT_EQ(added.nickname.Trimmed(), "MAXI");
    EXPECT_EQ(added.weight, game::kStartWeight);
  }
}

TEST(GameFlowCall, TheInstructionsArePagedAndEStopsThem) {
  SimCall call;
  call.folder.WriteCall();
  call.folder.CopyHelpFile();
  std::vector<std::string> help;
  {
    std::ifstream file(call.folder.PathOf("PLAYER.HLP"));
    for (std::string line; std::getline(file, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      help.push_back(TrimRight(line));
    }
  }
  ASSERT_GT(help.size(), 21u);
  bool paged = false;
  call.When("music capabilities? ", "n").When("instructions? (Y/N) ", "Y");
  call.DoWhen("to Exit", [&] {
    paged = true;
    for (int row = 1; row <= 21; ++row) {
      EXPECT_EQ(TrimRight(call.caller.RowText(row)), help[static_cast<std::size_t>(row - 1)]);
    }
    EXPECT_EQ(call.caller.RowText(22), std::string(80, ' '));
    call.sim.line.Inject("E");
  });
  call.When("to Continue", "\r");
  call.HangUpWhen("New Player? (Y/N) ");
  call.Run(Flow);
  EXPECT_TRUE(paged);
  EXPECT_FALSE(Sent(call, help[21]));
}

// Every question waits 180 seconds and starts the caller's silence afresh, so the keyboard limit
// of 240 seconds ends a silent caller's call only at a prompt without a time limit (the first
// is the matchup card's ENTER prompt); until then each question times out and the game goes on
// as for an answer of no choice. A new caller who stays silent is asked for the sex again and
// again until the call's time limit ends the call.
TEST(GameFlowCall, ASilentCallerMeetsTheKeyboardLimitOnlyAtAPromptWithoutTimeLimit) {
  auto count = [](const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
      ++n;
    }
    return n;
  };
  {
    SimCall call;
    call.folder.WriteCall();
    call.folder.WriteFile("Users.Dat", support::RosterBytes({Wrestler("JOHN SMITH", 300)}));
    EXPECT_EQ(call.Run(Flow), door::kExitNormal);
    const std::string& sent = call.sim.line.sent();
    const std::size_t timeout = sent.find("Keyboard timeout after 4.0 minutes . . .");
    ASSERT_NE(timeout, std::string::npos);
    EXPECT_LT(sent.find("Today's Matchup"), timeout);
    // Music and instructions timed out (180 s each), the title and champion (14 s), the
    // matchup card's 240 seconds of silence.
    EXPECT_GT(call.Elapsed(), 180 + 14 + 180 + 240);
    EXPECT_LT(call.Elapsed(), 180 + 14 + 180 + 240 + 30);
  }
  {
    SimCall call;
    call.folder.WriteCall();  // a time limit of 60 minutes
    EXPECT_EQ(call.Run(Flow), door::kExitNormal);
    const std::string& sent = call.sim.line.sent();
    EXPECT_EQ(sent.find("Keyboard timeout"), std::string::npos);
    EXPECT_NE(sent.find("Sorry, but your time has expired!"), std::string::npos);
    EXPECT_GE(count(sent, "What's your sex? (M/F) "), 14u);  // every 3 minutes of the hour
    EXPECT_FALSE(call.folder.Exists("Users.Dat") && !call.folder.ReadFile("Users.Dat").empty())
        << "no enrolment without an answer";
  }
}

}  // namespace
