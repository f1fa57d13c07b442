// The answers of the scripted callers.
#include "call_scripts.h"

namespace bench {
namespace {

std::vector<ScriptStep> Enrolment() {
  return {{"New Player?", "y"},
          {"height", "5'11''\r"},
          {"age?", "30"},  // two characters fill the answer: no ENTER
          {"sex?", "m"},
          {kRingNamePrompt, "crusher\r"}};
}

void Append(std::vector<ScriptStep>& to, const std::vector<ScriptStep>& steps) {
  to.insert(to.end(), steps.begin(), steps.end());
}

}  // namespace

std::vector<ScriptStep> NewPlayerCall() {
  std::vector<ScriptStep> steps = {
      {kFirstQuestion, "n"}, {"instructions?", "y"}, {"to Exit", "E"}, {"to Continue", "\r"}};
  Append(steps, Enrolment());
  Append(steps, {{"lift weights?", "y"},
                 {"Lift: ", "1\r"},
                 {"Lift: ", "15\r"},
                 {"lift weights?", "n"},
                 {"Top Ten List?", "n"}});
  return steps;
}

std::vector<ScriptStep> ReturningPlayerCall() {
  std::vector<ScriptStep> steps = {
      {kFirstQuestion, "n"}, {"instructions?", "n"}, {"to Continue", "\r"}};
  for (int hold = 1; hold <= 10; ++hold) steps.push_back({"Hold: ", std::to_string(hold) + "\r"});
  steps.push_back({"Hold: ", "22\r"});
  steps.push_back({"Top Ten List?", "y"});
  steps.push_back({"to Continue", "\r"});
  return steps;
}

std::vector<ScriptStep> QuickNewPlayerCall() {
  std::vector<ScriptStep> steps = {{kFirstQuestion, "n"}, {"instructions?", "n"}};
  Append(steps, Enrolment());
  Append(steps, {{"lift weights?", "n"}, {"Top Ten List?", "n"}});
  return steps;
}

std::vector<ScriptStep> UpToRingName() {
  std::vector<ScriptStep> steps = {{kFirstQuestion, "n"}, {"instructions?", "n"}};
  Append(steps, Enrolment());
  steps.pop_back();
  return steps;
}

}  // namespace bench
