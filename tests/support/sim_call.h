// A whole call in-process, in virtual time: a fresh play folder as the working directory, the
// simulated platform, and the caller's terminal fed with what the door sends. A small script
// plays the caller and the sysop:
//
//   SimCall call;
//   call.folder.WriteCall();                   // brawlton.cfg and a remote DOOR.SYS
//   call.When("Your choice", "1\r")            // steps run in order: wait for the text on the
//       .When("Press", "\r")                   // caller's screen, then type
//       .HangUpWhen("Goodbye");
//   int code = call.Run([] { game::Main(); });
//   EXPECT_EQ(call.caller.Foreground(3, 10), 14);
//
// A step waits for its text to be drawn after the previous step fired: what an earlier screen
// left standing does not count, so two steps may wait for the same prompt one after the other.
// The script gets its turn whenever the door waits (for input or in a pause); the caller's
// terminal answers the ANSI query on its own unless `caller.answers_ansi` is false.
//
// Run() reports a failure when the call runs away (past `time_limit` seconds of virtual time,
// or waiting without end) or when script steps are left over.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/sim/sim.h"
#include "support/caller_screen.h"
#include "support/play_folder.h"

namespace support {

// The door started as the game starts it (its title, version, id and inactivity limit) for a
// call around `body`, the call ended without the farewell: for SimCall::Run.
std::function<void()> Door(std::function<void()> body);

// Run()'s result for a call that ran away (an exit code no program gives).
inline constexpr int kRunaway = -1;

class SimCall {
 public:
  enum class Where { kCaller, kLocal };

  explicit SimCall(platform::CalendarDate date = {1993, 12, 24},
                   platform::TimeOfDay start = {10, 0, 0, 0});
  ~SimCall();
  SimCall(const SimCall&) = delete;
  SimCall& operator=(const SimCall&) = delete;

  PlayFolder folder;  // the working directory while the SimCall lives
  platform::sim::SimPlatform sim;
  CallerScreen caller;
  double ansi_reply_delay = 0.05;  // seconds the caller's terminal takes to answer ESC[6n
  double time_limit = 6 * 3600.0;  // virtual seconds a call may last before it is a runaway
  bool expect_script_done = true;  // a step left over at the end is a failure

  // Steps, run in order.
  SimCall& When(std::string text, std::string caller_types);
  SimCall& WhenLocal(std::string text, std::string sysop_types);  // the local screen's text
  SimCall& SysopKeyWhen(std::string text, platform::PcKey key, Where where = Where::kCaller);
  SimCall& HangUpWhen(std::string text, Where where = Where::kCaller);
  SimCall& DoWhen(std::string text, std::function<void()> action, Where where = Where::kCaller);

  // Scheduled at a time, in seconds after the SimCall was made, apart from the steps.
  SimCall& AtTime(double seconds, std::string caller_types);
  SimCall& SysopKeyAt(double seconds, platform::PcKey key);
  SimCall& HangUpAt(double seconds);

  // door::ResetDoor with this platform and command line, then door::RunDoor(body); the exit
  // code, or kRunaway.
  int Run(const std::function<void()>& body, std::string command_line = kConfigName);

  bool ScriptDone() const { return next_step_ >= steps_.size(); }
  // The step still waiting, as text for failure messages; empty when the script is done.
  std::string PendingStep() const;
  // Virtual seconds since the SimCall was made.
  double Elapsed() const { return sim.clock.now() - start_; }
  // Hands what the door sent so far to the caller's terminal (Run and the script do it).
  void Pump();

 private:
  struct Step {
    Where where;
    std::string text;
    std::string what;  // for messages
    std::function<void()> action;
  };
  SimCall& Add(Where where, std::string text, std::string what, std::function<void()> action);
  bool Idle();
  bool Matches(const Step& step) const;
  void Arm();

  std::filesystem::path previous_directory_;
  double start_;
  std::vector<Step> steps_;
  std::size_t next_step_ = 0;
  std::uint64_t caller_mark_ = 0;
  platform::Grid local_before_{};  // the local screen when the current step was armed
};

}  // namespace support
