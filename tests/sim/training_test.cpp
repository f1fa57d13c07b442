// Weight training in whole calls: the menu, each set's animation and gain, how answers choose
// an exercise, and the weight written back into the caller's roster record at the end.
#include "game/lifting1/training.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "door/vantry/state.h"
#include "door/vantry/vantry.h"
#include "game/brt1/roster.h"
#include "support/shared_files.h"
#include "support/sim_call.h"

namespace {

using support::SimCall;

using support::Door;

game::PlayerRecord Wrestler(std::string name, std::int16_t weight) {
  game::PlayerRecord record;
  record.name.Set(name);
  record.height.Set("5'11''");
  record.age.Set("30");
  record.nickname.Set("crusher");
  record.weight = weight;
  record.score = 1500;
  return record;
}

std::function<void()> Train(game::PlayerRecord record) {
  return Door([record] { game::WeightTraining(record); });
}

TEST(WeightTrainingCall, SquatsThenPressesFrom205Give210Then212) {
  SimCall call;
  call.folder.WriteCall();
  game::PlayerRecord caller = Wrestler("JOHN SMITH", 205);
  call.folder.WriteFile("Users.Dat", support::RosterBytes({caller}));
  std::vector<double> prompt_times;
  std::vector<std::string> weights, set_lines;
  auto at_prompt = [&](std::string answer) {
    return [&, answer] {
      prompt_times.push_back(call.Elapsed());
      weights.push_back(call.caller.Text(20, 25, 17));
      set_lines.push_back(call.caller.RowText(19));
      call.sim.line.Inject(answer);
    };
  };
  bool menu_checked = false, set_checked = false, wow_checked = false;
  call.DoWhen("Lift: ", [&] {
    menu_checked = true;
    EXPECT_EQ(call.caller.Text(3, 32, 15), "Weight Training");
    EXPECT_EQ(call.caller.Foreground(3, 32), 6);
    EXPECT_EQ(call.caller.Text(4, 32, 15), "---------------");
    EXPECT_EQ(call.caller.Text(5, 8, 63),
              "<1> Squats           <5> Upright Rows        <9> Leg Extensions");
    EXPECT_EQ(call.caller.Text(6, 8, 63),
              "<2> Bench Press      <6> Curls               <10> Pulldowns    ");
    EXPECT_EQ(call.caller.Text(10, 25, 25), "<15> Finished the Workout");
    EXPECT_EQ(call.caller.Foreground(5, 8), 15);
    EXPECT_EQ(call.caller.RowText(9), std::string(80, ' '));
    EXPECT_EQ(call.caller.Text(12, 25, 6), "Lift: ");
    EXPECT_EQ(call.caller.Foreground(12, 25), 15);
    at_prompt("1\r")();
  });
  call.DoWhen("Come on, You can do it!!!", [&] {
    set_checked = true;
    EXPECT_EQ(call.caller.Text(17, 27, 25), "Come on, You can do it!!!");
    EXPECT_TRUE(call.caller.Blink(17, 27));
    EXPECT_EQ(call.caller.Foreground(17, 27), 6);
    EXPECT_EQ(call.caller.Text(18, 39, 2), " 1");
    EXPECT_FALSE(call.caller.Blink(18, 40));
    EXPECT_EQ(call.caller.Text(19, 20, 39), "Squating 250 lbs. for 10 repetitions...");
    EXPECT_EQ(call.caller.Foreground(19, 20), 6);
  });
  call.DoWhen("Wow, what a set!!!", [&] {
    wow_checked = true;
    EXPECT_EQ(call.caller.Text(17, 31, 18), "Wow, what a set!!!");
    EXPECT_TRUE(call.caller.Blink(17, 31));
    EXPECT_EQ(call.caller.RowText(18), std::string(80, ' '));
  });
  call.DoWhen("Lift: ", at_prompt("3\r")).DoWhen("Lift: ", at_prompt("15\r"));
  EXPECT_EQ(call.Run(Train(caller)), door::kExitNormal);

  EXPECT_TRUE(menu_checked && set_checked && wow_checked);
  ASSERT_EQ(weights.size(), 3u);
  EXPECT_EQ(weights[1], "Body Weight=  210");
  EXPECT_EQ(weights[2], "Body Weight=  212");
  EXPECT_EQ(set_lines[1].substr(19, 39), "Squating 250 lbs. for 10 repetitions...");
  EXPECT_EQ(set_lines[2].substr(20, 38), "Pressing 50 lbs. for 10 repetitions...");
  // Ten one-second pauses and a two-second one, each of 18 ticks.
  double set_seconds = 12 * 18 / platform::kTicksPerSecond;
  EXPECT_NEAR(prompt_times[1] - prompt_times[0], set_seconds, 0.2);
  EXPECT_EQ(call.caller.RowText(17), std::string(80, ' '));

  std::vector<game::PlayerRecord> stored = support::ReadRoster(call.folder.path()).records;
  ASSERT_EQ(stored.size(), 1u);
  game::PlayerRecord expected = caller;
  expected.weight = 212;
  expected.nickname.Set("CRUSHER");
  EXPECT_EQ(stored[0], expected);
}

// Each answer in turn, with the weight row 20 shows at the next prompt and the set line of
// row 19 (blank when the answer chose nothing).
TEST(WeightTrainingCall, AnAnswerChoosesByItsLeadingNumberRoundedHalvesToEven) {
  struct Case {
    std::string typed;  // "" = the caller stays silent until the prompt times out
    std::string weight;
    std::string set_line;
  } cases[] = {
      {"x3\r", "", ""},
      {"1.5", "Body Weight=  210", "Bench Pressing 150 lbs. for 10 repetitions..."},
      {"2.5", "Body Weight=  215", "Bench Pressing 150 lbs. for 10 repetitions..."},
      {"3x\r", "Body Weight=  217", "Pressing 50 lbs. for 10 repetitions..."},
      {"0\r", "Body Weight=  217", ""},
      {"11\r", "Body Weight=  217", ""},
      {"\r", "Body Weight=  217", ""},
      {"", "Body Weight=  217", ""},
      {"10\r", "Body Weight=  219", "Doing Pulldowns with 120 lbs. for 10 repetitions..."},
  };
  SimCall call;
  call.folder.WriteCall();
  game::PlayerRecord caller = Wrestler("JOHN SMITH", 205);
  call.folder.WriteFile("Users.Dat", support::RosterBytes({caller}));
  struct Seen {
    std::string weight, set_line;
    double at;
  };
  std::vector<Seen> seen;
  auto trim = [](std::string text) {
    text.erase(text.find_last_not_of(' ') + 1);
    text.erase(0, text.find_first_not_of(' ') == std::string::npos ? text.size()
                                                                   : text.find_first_not_of(' '));
    return text;
  };
  auto look = [&] {
    seen.push_back(
        {trim(call.caller.Text(20, 25, 17)), trim(call.caller.RowText(19)), call.Elapsed()});
  };
  for (const Case& c : cases) {
    call.DoWhen("Lift: ", [&, typed = c.typed] {
      look();
      if (!typed.empty()) call.sim.line.Inject(typed);
    });
  }
  call.DoWhen("Lift: ", [&] {
    look();
    call.sim.line.Inject("15\r");
  });
  call.Run(Train(caller));

  ASSERT_EQ(seen.size(), std::size(cases) + 1);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(seen[i + 1].weight, cases[i].weight) << "after " << cases[i].typed;
    EXPECT_EQ(seen[i + 1].set_line, cases[i].set_line) << "after " << cases[i].typed;
  }
  // The silent prompt gave up after its 180 seconds.
  EXPECT_GE(seen[8].at - seen[7].at, 180.0);
  EXPECT_EQ(support::ReadRoster(call.folder.path()).records[0].weight, 219);
}

TEST(WeightTrainingCall, FinishingAtOnceRewritesOnlyTheCallersRecord) {
  SimCall call;
  call.folder.WriteCall();
  game::PlayerRecord other = Wrestler("OTHER GUY", 230);
  game::PlayerRecord caller = Wrestler("JOHN SMITH", 205);
  call.folder.WriteFile("Users.Dat", support::RosterBytes({other, caller}));
  call.When("Lift: ", "15\r");
  call.Run(Train(caller));
  std::string bytes = call.folder.ReadFile("Users.Dat");
  ASSERT_EQ(bytes.size(), 2 * game::kRecordSize);
  EXPECT_EQ(bytes.substr(0, game::kRecordSize), support::RosterBytes({other}));
  game::PlayerRecord expected = caller;
  expected.nickname.Set("CRUSHER");
  EXPECT_EQ(bytes.substr(game::kRecordSize), support::RosterBytes({expected}));
}

// A caller whose record has gone keeps the workout in a record of its own, at the end.
TEST(WeightTrainingCall, ACallerWithoutARecordIsAppended) {
  SimCall call;
  call.folder.WriteCall();
  game::PlayerRecord other = Wrestler("OTHER GUY", 230);
  call.folder.WriteFile("Users.Dat", support::RosterBytes({other}));
  call.When("Lift: ", "3\r").When("Lift: ", "15\r");
  call.Run(Train(Wrestler("JOHN SMITH", 205)));
  std::vector<game::PlayerRecord> stored = support::ReadRoster(call.folder.path()).records;
  ASSERT_EQ(stored.size(), 2u);
  EXPECT_EQ(stored[0], other);
  EXPECT_EQ(stored[1].name.Trimmed(), "JOHN SMITH");
  EXPECT_EQ(stored[1].weight, 207);
}

// Nothing is read during a set: what the caller types then waits for the next prompt.
TEST(WeightTrainingCall, KeysTypedDuringASetReachTheNextPrompt) {
  SimCall call;
  call.folder.WriteCall();
  game::PlayerRecord caller = Wrestler("JOHN SMITH", 205);
  call.folder.WriteFile("Users.Dat", support::RosterBytes({caller}));
  call.When("Lift: ", "1\r").When("Come on, You can do it!!!", "3\r");
  call.When("Pressing 50 lbs.", "15\r");
  call.Run(Train(caller));
  EXPECT_EQ(support::ReadRoster(call.folder.path()).records[0].weight, 212);
}

}  // namespace
