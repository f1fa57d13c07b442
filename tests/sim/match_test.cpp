// The match in whole calls: the introduction, the matchup card and the holds menu of every
// opponent, the holds loop and its score line, the win line at 2000 points, the roster's score
// and the top-ten list afterwards.
//
// Most tests play like a caller who reads the screen. Where a test needs a given outcome it
// installs its own draws with door::SetRandomSource.
#include "game/grapp/match.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "door/vantry/random.h"
#include "door/vantry/state.h"
#include "door/vantry/vantry.h"
#include "game/brt1/roster.h"
#include "game/grapp/opponent.h"
#include "game/lifting1/art.h"
#include "support/shared_files.h"
#include "support/sim_call.h"

namespace {

using support::CallerScreen;
using support::SimCall;

using support::Door;

game::PlayerRecord Wrestler(std::int16_t score) {
  game::PlayerRecord record;
  record.name.Set("JOHN SMITH");
  record.height.Set("6'2''");
  record.age.Set("31");
  record.nickname.Set("Crusher");
  record.weight = 260;
  record.score = score;
  return record;
}

// The match as the main flow calls it for `record`.
std::function<void()> Match(const game::Opponent& opponent, const game::PlayerRecord& record) {
  return Door([&opponent, record] {
    game::PlayMatch(opponent, record.nickname.Text(), " " + std::to_string(record.weight),
                    record.height.Text(), record.age.Text());
  });
}

int Centre(std::size_t length) { return (80 - static_cast<int>(length)) / 2; }

bool CentredAt(const CallerScreen& screen, int row, const std::string& text) {
  return screen.Text(row, Centre(text.size()), static_cast<int>(text.size())) == text;
}

// The message rows 20 and 21 as the caller sees them.
struct MessageRows {
  std::string row20, row21;
  explicit MessageRows(const CallerScreen& screen)
      : row20(screen.RowText(20)), row21(screen.RowText(21)) {}
  bool Blank() const {
    return row20.substr(3, 76) == std::string(76, ' ') &&
           row21.substr(3, 76) == std::string(76, ' ');
  }
  bool Shows(const game::Message& message) const {
    if (!message.line1.empty() && row20.substr(3, message.line1.size()) != message.line1) {
      return false;
    }
    return message.line2.empty() ||
           row21.substr(static_cast<std::size_t>(Centre(message.line2.size()) - 1),
                        message.line2.size()) == message.line2;
  }
};

std::string ScoreText(const CallerScreen& screen, const game::Opponent& opponent) {
  std::string text = screen.Text(23, opponent.score_column + 16, 7);
  return text.erase(text.find_last_not_of(' ') + 1);
}

std::string PointsText(int points) {
  return points < 0 ? std::to_string(points) : " " + std::to_string(points);
}

std::string ResultLines(const CallerScreen& screen) {
  std::string lines;
  for (int row = 10; row <= 11; ++row) {
    std::string text = screen.RowText(row);
    text.erase(text.find_last_not_of(' ') + 1);
    lines += text.erase(0, text.find_first_not_of(' ')) + "|";
  }
  return lines;
}

bool OneOfThePairs(const CallerScreen& screen, const std::array<game::LinePair, 5>& pairs) {
  for (const game::LinePair& pair : pairs) {
    if (CentredAt(screen, 10, pair[0]) && CentredAt(screen, 11, pair[1]) &&
        screen.Foreground(10, Centre(pair[0].size())) == 12) {
      return true;
    }
  }
  return false;
}

bool ArtStands(const CallerScreen& screen, const std::vector<std::string>& art) {
  for (std::size_t i = 0; i < art.size(); ++i) {
    int row = 2 + static_cast<int>(i);
    if (!CentredAt(screen, row, art[i]) || screen.Foreground(row, Centre(art[i].size())) != 9) {
      return false;
    }
  }
  return true;
}

class MatchCall : public ::testing::Test {
 protected:
  void SetUp() override { door::SeedRandom(20240601); }
  void TearDown() override { door::SetRandomSource({}); }

  // RandomPick takes these u values in turn, then 0 (a success, and the first of any list).
  void Draws(std::deque<double> values) {
    draws_ = std::move(values);
    door::SetRandomSource([this] {
      if (draws_.empty()) return 0.0;
      double u = draws_.front();
      draws_.pop_front();
      return u;
    });
  }
  // The u that makes RandomPick(n) give `pick`.
  static double U(int pick, int n) { return (pick - 0.5) / n; }

  // After the card, answers each "Hold: " prompt in turn; `seen` gets the score text and
  // the message rows at the prompt that follows each answer but the last.
  struct Seen {
    std::string score;
    MessageRows rows;
    double at;
  };
  void Answer(SimCall& call, const game::Opponent& opponent, std::vector<std::string> answers,
              std::vector<Seen>& seen) {
    call.When("to Continue", "\r");
    for (std::size_t i = 0; i < answers.size(); ++i) {
      call.DoWhen("Hold: ", [&, i, answer = answers[i]] {
        if (i > 0) {
          seen.push_back(
              {ScoreText(call.caller, opponent), MessageRows(call.caller), call.Elapsed()});
        }
        if (!answer.empty()) call.sim.line.Inject(answer);
      });
    }
  }

  std::deque<double> draws_;
};

TEST_F(MatchCall, EveryOpponentsScreensStandWhereTheyBelong) {
  for (const game::Opponent& opponent : game::Opponents()) {
    SCOPED_TRACE(opponent.banner_name);
    SimCall call;
    call.folder.WriteCall();
    game::PlayerRecord caller = Wrestler(0);
    call.folder.WriteFile("Users.Dat", support::RosterBytes({caller}));
    bool intro = false, card = false, menu = false, score = false;
    call.DoWhen(opponent.taunt, [&] {
      intro = true;
      CallerScreen& s = call.caller;
      EXPECT_TRUE(CentredAt(s, 5, opponent.intro_heading));
      EXPECT_EQ(s.Foreground(5, Centre(opponent.intro_heading.size())), 9);
      EXPECT_GE(s.bells(), 1);
      for (std::size_t i = 0; i < opponent.art_lines.size(); ++i) {
        int row = opponent.art_top_row + static_cast<int>(i);
        EXPECT_TRUE(CentredAt(s, row, opponent.art_lines[i])) << "art row " << row;
      }
      EXPECT_TRUE(CentredAt(s, opponent.taunt_row, opponent.taunt));
      EXPECT_EQ(s.Foreground(opponent.taunt_row, Centre(opponent.taunt.size())), 9);
    });
    call.DoWhen("to Continue", [&] {
      card = true;
      CallerScreen& s = call.caller;
      EXPECT_EQ(s.Text(2, 30, 15), "Today's Matchup");
      EXPECT_EQ(s.Foreground(2, 30), 9);
      EXPECT_EQ(s.Text(3, 30, 15), "---------------");
      EXPECT_EQ(s.Text(5, 10, 25), caller.nickname.Text());
      EXPECT_EQ(s.Foreground(5, 10), 6);
      EXPECT_EQ(s.Text(5, 35, 3), "vs.");
      EXPECT_EQ(s.Foreground(5, 35), 4);
      EXPECT_EQ(s.Text(5, 50, static_cast<int>(opponent.banner_name.size())), opponent.banner_name);
      EXPECT_EQ(s.Foreground(5, 50), 15);
      EXPECT_EQ(s.Text(7, 10, 25), caller.nickname.Text());
      EXPECT_EQ(s.Text(7, 50, static_cast<int>(opponent.card_name.size())), opponent.card_name);
      EXPECT_EQ(s.Text(8, 10, 12), "Weight:  260");
      EXPECT_EQ(s.Text(9, 10, 18), "Height: 6'2''     ");
      EXPECT_EQ(s.Text(10, 10, 7), "Age: 31");
      EXPECT_EQ(s.Foreground(10, 15), 6);
      EXPECT_EQ(s.Text(8, 50, static_cast<int>(opponent.weight_line.size())), opponent.weight_line);
      EXPECT_EQ(s.Text(9, 50, static_cast<int>(opponent.height_line.size())), opponent.height_line);
      EXPECT_EQ(s.Text(10, 50, static_cast<int>(opponent.age_line.size())), opponent.age_line);
      EXPECT_EQ(s.Text(12, 30, 18), "Players' Strengths");
      EXPECT_EQ(s.Foreground(12, 30), 9);
      EXPECT_EQ(s.Text(13, 30, 18), "------------------");
      bool one_set = false;
      for (const game::StrengthSet& set : game::StrengthSets()) {
        bool all = true;
        for (int i = 0; i < 3; ++i) {
          const std::string& line = set[static_cast<std::size_t>(i)];
          all = all && s.Text(15 + i, 10, static_cast<int>(line.size())) == line;
        }
        one_set = one_set || all;
      }
      EXPECT_TRUE(one_set) << s.Dump();
      EXPECT_EQ(s.Foreground(15, 10), 15);
      for (int i = 0; i < 3; ++i) {
        const std::string& label = opponent.strength_labels[static_cast<std::size_t>(i)];
        EXPECT_EQ(s.Text(15 + i, 50, static_cast<int>(label.size())), label);
      }
      // What fits from column 10 to the end of the row (one comment is longer).
      std::size_t fits = std::min<std::size_t>(opponent.comment.size(), 71);
      EXPECT_EQ(s.Text(20, 10, static_cast<int>(fits)), opponent.comment.substr(0, fits));
      EXPECT_EQ(s.Foreground(20, 10), 4);
      call.sim.line.Inject("\r");
    });
    call.DoWhen("Hold: ", [&] {
      menu = true;
      CallerScreen& s = call.caller;
      EXPECT_EQ(s.Text(2, 35, 9), "BRAWLTON!");
      EXPECT_EQ(s.Foreground(2, 35), 9);
      EXPECT_EQ(s.Text(5, 30, 19), "Holds and Maneuvers");
      EXPECT_EQ(s.Foreground(5, 30), 5);
      EXPECT_EQ(s.Text(6, 30, 19), "-------------------");
      for (int i = 0; i < 7; ++i) {
        const std::string& line = game::HoldsMenuLines()[static_cast<std::size_t>(i)];
        EXPECT_EQ(s.Text(7 + i, 3, static_cast<int>(line.size())), line);
        EXPECT_EQ(s.Foreground(7 + i, 3), 15);
      }
      EXPECT_EQ(s.Text(7, 3, 4), "<1> ");
      EXPECT_EQ(s.Text(7, 25, 4), "<8> ");
      EXPECT_EQ(s.Text(7, 48, 5), "<15> ");
      EXPECT_EQ(s.Text(14, 28, 22), "<22> Quit to Main Menu");
      EXPECT_EQ(s.Text(15, 25, 6), "Hold: ");
      EXPECT_EQ(s.Foreground(15, 25), 6);
      call.sim.line.Inject("23\r");
    });
    call.DoWhen("Hold: ", [&] {
      score = true;
      CallerScreen& s = call.caller;
      EXPECT_EQ(s.Text(23, opponent.score_column, 15), "Your score is: ");
      EXPECT_EQ(s.Foreground(23, opponent.score_column), 15);
      EXPECT_EQ(ScoreText(s, opponent), " 0");
      EXPECT_EQ(s.Foreground(23, opponent.score_column + 17), 6);
      call.sim.line.Inject("22\r");
    });
    EXPECT_EQ(call.Run(Match(opponent, caller)), door::kExitNormal);
    EXPECT_TRUE(intro && card && menu && score);
    EXPECT_TRUE(ArtStands(call.caller, game::LoseArt())) << call.caller.Dump();
    EXPECT_TRUE(OneOfThePairs(call.caller, game::JeerLines())) << call.caller.Dump();
    EXPECT_EQ(call.folder.ReadFile("Users.Dat"), support::RosterBytes({caller}));
  }
}

// Plays like a caller: the opponent's strengths first, then the rest, until the score line
// reaches 2000. Every score line must follow from the message shown: a success of the hold
// chosen adds its value, a reversal subtracts the value of the move its message names.
TEST_F(MatchCall, AWinPlayedOnScreenAddsFiveHundredAndTopsTheList) {
  const game::Opponent& animal = game::OpponentByDraw(4);
  SimCall call;
  call.folder.WriteCall();
  game::PlayerRecord caller = Wrestler(0);
  call.folder.WriteFile("Users.Dat", support::RosterBytes({caller}));

  std::vector<int> order(animal.strengths.begin(), animal.strengths.end());
  for (int hold = 1; hold <= game::kHoldCount; ++hold) {
    if (game::HoldValue(animal, hold) != 150) order.push_back(hold);
  }
  int points = 0, successes = 0, reversals = 0, tries = 0, last_hold = 0;
  std::function<void()> prompt = [&] {
    CallerScreen& s = call.caller;
    if (last_hold != 0) {
      std::size_t index = static_cast<std::size_t>(last_hold - 1);
      MessageRows rows(s);
      if (rows.Shows(animal.success_messages[index])) {
        points += game::HoldValue(animal, last_hold);
        ++successes;
      } else {
        int move = 0;
        for (int r = 1; r <= game::kHoldCount; ++r) {
          if (rows.Shows(animal.reversal_messages[static_cast<std::size_t>(r - 1)])) move = r;
        }
        ASSERT_NE(move, 0) << "no message of hold " << last_hold << "\n" << s.Dump();
        points -= game::HoldValue(animal, move);
        ++reversals;
      }
      ASSERT_EQ(ScoreText(s, animal), PointsText(points));
    }
    if (points >= 2000 || tries == 14 * game::kHoldCount) {
      call.sim.line.Inject("22\r");
      return;
    }
    last_hold = order[static_cast<std::size_t>(tries / 14)];
    ++tries;
    call.sim.line.Inject(std::to_string(last_hold) + "\r");
    call.DoWhen("Hold: ", prompt);
  };
  call.When("to Continue", "\r").DoWhen("Hold: ", prompt);
  EXPECT_EQ(call.Run(Match(animal, caller)), door::kExitNormal);

  ASSERT_GE(points, 2000);
  EXPECT_GT(successes, 0);
  EXPECT_GT(reversals, 0);
  EXPECT_TRUE(ArtStands(call.caller, game::WinArt())) << call.caller.Dump();
  EXPECT_TRUE(OneOfThePairs(call.caller, game::CheerLines())) << ResultLines(call.caller);
  game::PlayerRecord expected = caller;
  expected.nickname.Set("CRUSHER");
  expected.score = 500;
  EXPECT_EQ(call.folder.ReadFile("Users.Dat"), support::RosterBytes({expected}));
  std::string data = call.folder.ReadFile("BRT1.BUL");
  EXPECT_EQ(data.substr(0, 32), "BRT1.BLT\r\n 500 ,John Smith\r\n 0 ,");
}

// With every hold a success: 13 x 150 + 50 is exactly 2000 and wins, 13 x 150 + 25 loses.
TEST_F(MatchCall, TwoThousandPointsAtTheQuitWinAndLessLoses) {
  const game::Opponent& animal = game::OpponentByDraw(4);
  const std::string strength = std::to_string(animal.strengths[0]) + "\r";
  struct Case {
    std::string last_hold;
    std::string points;
    bool won;
  } cases[] = {{"2\r", " 2000", true}, {"1\r", " 1975", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.points);
    Draws({});
    SimCall call;
    call.folder.WriteCall();
    game::PlayerRecord caller = Wrestler(1000);
    call.folder.WriteFile("Users.Dat", support::RosterBytes({caller}));
    std::vector<std::string> answers(13, strength);
    answers.push_back(c.last_hold);
    answers.push_back("22\r");
    std::vector<Seen> seen;
    Answer(call, animal, answers, seen);
    call.Run(Match(animal, caller));
    ASSERT_EQ(seen.size(), 14u);
    EXPECT_EQ(seen[12].score, " 1950");
    EXPECT_EQ(seen[13].score, c.points);
    EXPECT_TRUE(ArtStands(call.caller, c.won ? game::WinArt() : game::LoseArt()));
    game::PlayerRecord stored = game::DecodeRecord(game::EncodeRecord(caller));
    std::string bytes = call.folder.ReadFile("Users.Dat");
    if (c.won) {
      stored.nickname.Set("CRUSHER");
      stored.score = 1500;
    }
    EXPECT_EQ(bytes, support::RosterBytes({stored}));
    std::string data = call.folder.ReadFile("BRT1.BUL");
    EXPECT_EQ(data.find("John Smith") != std::string::npos, c.won) << data;
    EXPECT_EQ(data.find(" 1500 ,John Smith") != std::string::npos, c.won) << data;
  }
}

TEST_F(MatchCall, TheStoredScoreIsHeldAt32767) {
  const game::Opponent& animal = game::OpponentByDraw(4);
  Draws({});
  SimCall call;
  call.folder.WriteCall();
  game::PlayerRecord caller = Wrestler(32500);
  call.folder.WriteFile("Users.Dat", support::RosterBytes({caller}));
  std::vector<std::string> answers(14, std::to_string(animal.strengths[1]) + "\r");
  answers.push_back("22\r");
  std::vector<Seen> seen;
  Answer(call, animal, answers, seen);
  call.Run(Match(animal, caller));
  EXPECT_EQ(seen.back().score, " 2100");
  std::string bytes = call.folder.ReadFile("Users.Dat");
  ASSERT_EQ(bytes.size(), game::kRecordSize);
  game::RecordBytes raw{};
  for (std::size_t i = 0; i < raw.size(); ++i) raw[i] = static_cast<std::uint8_t>(bytes[i]);
  EXPECT_EQ(game::DecodeRecord(raw).score, 32767);
  EXPECT_NE(call.folder.ReadFile("BRT1.BUL").find(" 32767 ,John Smith"), std::string::npos);
  EXPECT_NE(call.folder.ReadFile("BRT1.BLT").find("%32767"), std::string::npos);
}

// Only "1" to "21" choose a hold, and only the first 14 choices of each count.
TEST_F(MatchCall, AnswersThatAreNoHoldAndSpentHoldsChangeNothing) {
  const game::Opponent& animal = game::OpponentByDraw(4);
  ASSERT_EQ(game::HoldValue(animal, 1), 25);
  ASSERT_EQ(game::HoldValue(animal, 2), 50);
  Draws({});
  SimCall call;
  call.folder.WriteCall();
  call.folder.WriteFile("Users.Dat", support::RosterBytes({Wrestler(0)}));
  struct Case {
    std::string typed;  // "" = silence until the prompt times out
    std::string score;
    bool message;
  };
  std::vector<Case> cases = {{"01\r", " 0", false}, {" 1\r", " 0", false}, {"1 \r", " 0", false},
                             {"23\r", " 0", false}, {"0\r", " 0", false},  {"abc", " 0", false},
                             {"\r", " 0", false},   {"", " 0", false}};
  for (int n = 1; n <= 14; ++n) cases.push_back({"1\r", PointsText(25 * n), true});
  cases.push_back({"1\r", " 350", false});  // the 15th choice of hold 1
  cases.push_back({"2\r", " 400", true});
  std::vector<std::string> answers;
  for (const Case& c : cases) answers.push_back(c.typed);
  answers.push_back("22\r");
  std::vector<Seen> seen;
  Answer(call, animal, answers, seen);
  call.Run(Match(animal, Wrestler(0)));
  ASSERT_EQ(seen.size(), cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(seen[i].score, cases[i].score) << "answer " << i << " \"" << cases[i].typed << "\"";
    EXPECT_EQ(seen[i].rows.Blank(), !cases[i].message) << "answer " << i;
    if (cases[i].message) {
      int hold = cases[i].typed == "1\r" ? 1 : 2;
      EXPECT_TRUE(seen[i].rows.Shows(animal.success_messages[static_cast<std::size_t>(hold - 1)]));
    }
  }
  EXPECT_GE(seen[7].at - seen[6].at, 180.0);  // the silent prompt waited its full time
}

// A reversal's move is drawn from all 21, whatever the hold: a strength costs 150.
TEST_F(MatchCall, AReversalCostsTheValueOfTheDrawnMove) {
  const game::Opponent& animal = game::OpponentByDraw(4);
  const int strength = animal.strengths[1];
  const std::string strength_answer = std::to_string(animal.strengths[0]) + "\r";
  Draws({U(1, 3),                   // the caller's comic strengths
         U(2, 3), U(strength, 21),  // hold 1 reversed with a strength
         U(2, 3), U(1, 21),         // a strength reversed with move 1
         U(3, 3)});                 // a strength succeeds
  SimCall call;
  call.folder.WriteCall();
  call.folder.WriteFile("Users.Dat", support::RosterBytes({Wrestler(0)}));
  std::vector<Seen> seen;
  Answer(call, animal, {"1\r", strength_answer, strength_answer, "22\r"}, seen);
  call.Run(Match(animal, Wrestler(0)));
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0].score, "-150");
  EXPECT_EQ(seen[1].score, "-175");
  EXPECT_EQ(seen[2].score, "-25");
  const auto& reversals = animal.reversal_messages;
  EXPECT_TRUE(seen[0].rows.Shows(reversals[static_cast<std::size_t>(strength - 1)]));
  EXPECT_TRUE(seen[1].rows.Shows(reversals[0]));
  EXPECT_TRUE(seen[2].rows.Shows(
      animal.success_messages[static_cast<std::size_t>(animal.strengths[0] - 1)]));
  EXPECT_TRUE(ArtStands(call.caller, game::LoseArt()));
}

}  // namespace
