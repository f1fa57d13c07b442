// The in-process call harness: the idle hook that feeds the caller's terminal, answers the
// ANSI query and runs the script's steps, and the runner around door::RunDoor.
#include "support/sim_call.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>

#include "door/vantry/kit.h"
#include "door/vantry/state.h"
#include "door/vantry/vantry.h"

namespace support {

std::function<void()> Door(std::function<void()> body) {
  return [body] {
    door::state.program_title = "Brawlton";
    door::state.program_version = " v1.0";
    door::state.door_id = "BRT1";
    door::state.inactivity_limit = 240;
    door::StartDoor();
    door::DetectAnsi();
    body();
    door::EndCall("N");
  };
}
namespace {

std::string Quoted(std::string_view text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    if (c < 32 || c >= 127) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

std::string LocalDump(const platform::Console& console) {
  std::string dump;
  for (int row = 1; row <= platform::kScreenRows; ++row) {
    std::string line = console.RowText(row);
    line.erase(line.find_last_not_of(' ') + 1);
    dump += line + "\n";
  }
  return dump;
}

}  // namespace

SimCall::SimCall(platform::CalendarDate date, platform::TimeOfDay start)
    : sim(date, start), start_(sim.clock.now()) {
  previous_directory_ = std::filesystem::current_path();
  std::filesystem::current_path(folder.path());
  Arm();
}

SimCall::~SimCall() {
  std::error_code ignored;
  std::filesystem::current_path(previous_directory_, ignored);
}

SimCall& SimCall::Add(Where where, std::string text, std::string what,
                      std::function<void()> action) {
  steps_.push_back(Step{where, std::move(text), std::move(what), std::move(action)});
  return *this;
}

SimCall& SimCall::When(std::string text, std::string caller_types) {
  std::string what = "caller types " + Quoted(caller_types);
  return Add(Where::kCaller, std::move(text), std::move(what),
             [this, bytes = std::move(caller_types)] { sim.line.Inject(bytes); });
}

SimCall& SimCall::WhenLocal(std::string text, std::string sysop_types) {
  std::string what = "sysop types " + Quoted(sysop_types);
  return Add(Where::kLocal, std::move(text), std::move(what),
             [this, keys = std::move(sysop_types)] { sim.keyboard.Type(keys); });
}

SimCall& SimCall::SysopKeyWhen(std::string text, platform::PcKey key, Where where) {
  std::string what =
      "sysop presses key " + std::to_string(key.code) + "/" + std::to_string(key.scan);
  return Add(where, std::move(text), std::move(what), [this, key] { sim.keyboard.Press(key); });
}

SimCall& SimCall::HangUpWhen(std::string text, Where where) {
  return Add(where, std::move(text), "caller hangs up", [this] { sim.line.HangUpAt(); });
}

SimCall& SimCall::DoWhen(std::string text, std::function<void()> action, Where where) {
  return Add(where, std::move(text), "the test's own action", std::move(action));
}

SimCall& SimCall::AtTime(double seconds, std::string caller_types) {
  sim.line.Inject(caller_types, start_ + seconds);
  return *this;
}

SimCall& SimCall::SysopKeyAt(double seconds, platform::PcKey key) {
  sim.keyboard.Press(key, start_ + seconds);
  return *this;
}

SimCall& SimCall::HangUpAt(double seconds) {
  sim.line.HangUpAt(start_ + seconds);
  return *this;
}

void SimCall::Pump() {
  caller.Feed(sim.line.TakeSent());
  std::string reply = caller.TakeReply();
  if (!reply.empty()) sim.line.Inject(reply, sim.clock.now() + ansi_reply_delay);
}

void SimCall::Arm() {
  caller_mark_ = caller.Mark();
  local_before_ = sim.console.screen().cells;
}

bool SimCall::Matches(const Step& step) const {
  if (step.where == Where::kCaller) return caller.Find(step.text, caller_mark_).has_value();
  // The local grid keeps no drawing marks: text counts when it stands somewhere the screen
  // changed since the step was armed.
  const platform::Grid& now = sim.console.screen().cells;
  for (int row = 1; row <= platform::kScreenRows; ++row) {
    const std::string line = sim.console.RowText(row);
    for (std::size_t at = line.find(step.text); at != std::string::npos;
         at = line.find(step.text, at + 1)) {
      const auto& cells = now[static_cast<std::size_t>(row - 1)];
      const auto& before = local_before_[static_cast<std::size_t>(row - 1)];
      for (std::size_t c = at; c < at + step.text.size(); ++c) {
        if (!(cells[c] == before[c])) return true;
      }
    }
  }
  return false;
}

bool SimCall::Idle() {
  Pump();
  if (ScriptDone()) return false;
  if (!Matches(steps_[next_step_])) return false;
  // A copy: the action may add steps of its own.
  std::function<void()> action = steps_[next_step_].action;
  ++next_step_;
  Arm();
  action();
  return true;
}

std::string SimCall::PendingStep() const {
  if (ScriptDone()) return "";
  const Step& step = steps_[next_step_];
  std::ostringstream out;
  out << "step " << next_step_ + 1 << " of " << steps_.size() << ": when " << Quoted(step.text)
      << (step.where == Where::kCaller ? " is on the caller's screen" : " is on the local screen")
      << ", " << step.what;
  return out.str();
}

int SimCall::Run(const std::function<void()>& body, std::string command_line) {
  sim.waiter.SetTimeLimit(start_ + time_limit);
  sim.waiter.SetIdleHook([this] { return Idle(); });
  door::ResetDoor(sim.io(), std::move(command_line));
  int code = kRunaway;
  try {
    code = door::RunDoor(body);
  } catch (const platform::sim::SimTimeout& timeout) {
    Pump();
    ADD_FAILURE() << "the call ran away at " << timeout.at - start_ << " s: " << timeout.why << "\n"
                  << (ScriptDone() ? "script done" : PendingStep()) << "\ncaller's screen:\n"
                  << caller.Dump() << "local screen:\n"
                  << LocalDump(sim.console);
  }
  Pump();
  sim.waiter.SetIdleHook(nullptr);
  if (expect_script_done && !ScriptDone() && code != kRunaway) {
    ADD_FAILURE() << "the call ended (exit code " << code << ") with " << PendingStep()
                  << "\ncaller's screen:\n"
                  << caller.Dump();
  }
  return code;
}

}  // namespace support
