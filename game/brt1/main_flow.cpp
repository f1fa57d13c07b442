// The main flow of a call. The roster is opened only around each lookup and write (every helper
// of roster.h is one locked use of the file), so that training and the match, which use it
// themselves, and other nodes always see the latest records.
#include "game/brt1/main_flow.h"

#include <optional>
#include <string>

#include "door/vantry/kit.h"
#include "door/vantry/numbers.h"
#include "door/vantry/random.h"
#include "door/vantry/vantry.h"
#include "game/brt1/roster.h"
#include "game/grapp/match.h"
#include "game/grapp/opponent.h"
#include "game/lifting1/title.h"
#include "game/lifting1/training.h"

namespace game {
namespace {

using door::Print;
using door::state;

constexpr int kAnswerSeconds = 180;

// A question: centred on its row, no line end, answered on the same line.
void Ask(std::string_view question, int colour, int row, int max_length) {
  Print(question, {.foreground = colour, .row = row, .centre = true});
  door::GetInput(max_length, kAnswerSeconds);
}

bool Answered(char letter) {
  const std::string& answer = state.input_text;
  return answer.size() == 1 && (answer[0] == letter || answer[0] == letter + ('a' - 'A'));
}

bool Blank(std::string_view text) { return text.find_first_not_of(' ') == std::string_view::npos; }

// Asks until the answer is not empty or blanks, beeping locally at each empty one.
std::string AskUntilGiven(std::string_view question, int row, int max_length) {
  for (;;) {
    Ask(question, 7, row, max_length);
    if (!Blank(state.input_text)) return state.input_text;
    door::LocalBell();
  }
}

void Greeting() {
  Ask("Does your communications program have music capabilities? ", 5, 7, 1);
  if (Answered('Y')) door::PlayMusic("o1 c c c c c d e f g a b c c c c c");
  door::ClearScreen();
  ShowTitle();
  ShowChampion();
  door::ClearScreen();
  Ask("Would you like instructions? (Y/N) ", 5, 7, 1);
  if (Answered('Y')) {
    std::string help(kHelpFile);
    door::ShowTextFile(help);
  }
  door::ClearScreen();
}

// The enrolment questions; the record ready to append.
PlayerRecord EnrolmentAnswers() {
  PlayerRecord record;
  Print("You are a new player.  Please answer the following questions.",
        {.foreground = 4, .row = 9, .line_end = true});
  record.name.Set(state.user_name);
  record.height.Set(AskUntilGiven("What's your height (Example 5'11'')? ", 12, 10));
  record.age.Set(AskUntilGiven("What's your age? ", 13, 2));
  for (;;) {
    Ask("What's your sex? (M/F) ", 7, 14, 1);
    if (state.input_text.empty()) {
      door::LocalBell();
      continue;
    }
    bool male = Answered('M');
    if (!male && !Answered('F')) continue;
    Ask(male ? "What do you call yourself, Tough Guy? " : "What do you call yourself, Tough Girl? ",
        4, 15, 0);
    record.nickname.Set(state.input_text);
    break;
  }
  record.weight = kStartWeight;
  record.score = 0;
  UpperCaseNames(record);
  return record;
}

// The caller's record as the roster holds it now; `fallback` when no record matches.
PlayerRecord Reload(const PlayerRecord& fallback) {
  std::optional<Roster::Found> found = FindPlayer(state.user_name);
  return found ? found->record : fallback;
}

// The weight gate screen and its answer; true when the caller goes to the ring, false when the
// caller declines.
bool WeightGate(PlayerRecord& player) {
  for (;;) {
    if (player.weight >= kRingWeight) return true;
    door::ClearScreen();
    Print("You must Weight at least 250 lbs to wrestle with the big boys!",
          {.foreground = 4, .beep = true, .row = 8, .line_end = true, .centre = true});
    Print("Your current weight is only ",
          {.foreground = 4, .row = 9, .line_end = true, .centre = true});
    Print(door::BlankLedNumber(player.weight),
          {.foreground = 4, .blink = true, .row = 10, .line_end = true, .centre = true});
    Print("so go lift weights until you're man enough to wrestle!!",
          {.foreground = 4, .row = 11, .line_end = true, .centre = true});
    Ask("Do you wish to lift weights? (y/n) ", 15, 12, 1);
    if (Answered('N')) return false;
    if (Answered('Y')) WeightTraining(player);
    player = Reload(player);
  }
}

}  // namespace

void Brt1Main() {
  state.program_title = std::string(kProgramTitle);
  state.program_version = " v1.0";
  state.door_id = std::string(kDoorId);
  state.inactivity_limit = 240;
  door::kit.game_files = {std::string(kRosterFile), std::string(kHelpFile)};
  ForgetEnrolment();
  door::StartDoor();
  door::DetectAnsi();
  door::ClearScreen();
  Greeting();

  PlayerRecord player;
  std::optional<Roster::Found> found = FindPlayer(state.user_name);
  while (!found) {
    Ask("New Player? (Y/N) ", 7, 7, 1);
    if (Answered('N')) {
      found = FindPlayer(state.user_name);
      continue;
    }
    player = EnrolmentAnswers();
    EnrolPlayer(state.user_name, player);
    break;
  }
  if (found) player = found->record;
  player = Reload(player);

  if (WeightGate(player)) {
    const Opponent& opponent = OpponentByDraw(door::RandomPick(6));
    PlayMatch(opponent, player.nickname.Text(), door::BlankLedNumber(player.weight),
              player.height.Text(), player.age.Text());
  } else {
    UpdatePlayer(state.user_name, [](PlayerRecord&) {});
  }
  door::OfferTopTen();
  door::EndCall("Y");
}

}  // namespace game
