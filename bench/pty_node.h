// One door process on its own pseudo-terminal, driven by a caller who answers without delay:
// the benchmarks' stand-in for a BBS node. The child is started as a BBS starts a door (its own
// session, the slave as controlling terminal and as stdin, stdout and stderr, cooked mode, in a
// play folder), by the harnesses' ChildOnDescriptor. The parent side reads the master without
// blocking, answers the ANSI query the moment it arrives, and runs a small script: wait for a text
// to arrive after the last typing, then type. No screen is decoded, so the parent adds as little as
// possible to the timings and hundreds of nodes can be driven from one poll() loop.
//
// Times are CLOCK_MONOTONIC seconds; the start time is taken just before fork().
#pragma once

#include <sys/resource.h>
#include <sys/types.h>

#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/child_on_descriptor.h"

namespace bench {

double Now();

struct NodeOptions {
  std::filesystem::path folder;   // the working directory of the door
  std::vector<std::string> args;  // after the program's name
  std::string binary = BRAWLTON_BINARY;
};

struct ScriptStep {
  std::string text;   // wait until this arrives after the previous step's typing
  std::string typed;  // then type this
};

class PtyNode {
 public:
  explicit PtyNode(const NodeOptions& options);
  // A child still running is killed (SIGKILL) and reaped.
  ~PtyNode();
  PtyNode(const PtyNode&) = delete;
  PtyNode& operator=(const PtyNode&) = delete;

  pid_t pid() const { return child_->pid(); }
  int master() const { return child_->end(); }
  double started_at() const { return child_->started_at(); }
  // When the child was reaped (0 while it runs).
  double ended_at() const { return child_->ended_at(); }
  // When the first byte and the ANSI query (ESC [ 6 n) arrived; nullopt until they have.
  std::optional<double> first_byte_at() const { return first_byte_at_; }
  std::optional<double> query_at() const { return query_at_; }
  bool output_ended() const { return child_->output_ended(); }

  // Reads everything waiting on the master without blocking and answers the ANSI query; then
  // types the script's next steps whose texts have arrived. False once the output has ended.
  bool Pump();
  // Blocks in poll() until `text` arrives after the last Type() or `timeout` seconds pass.
  bool WaitFor(std::string_view text, double timeout);
  // Reads for `seconds`, answering the ANSI query (for a screen still being drawn).
  void Drain(double seconds);
  void Type(std::string_view bytes);
  // True when `text` has arrived since the last Type().
  bool Arrived(std::string_view text) const;
  // Bytes received since the last Type().
  std::string_view SinceTyped() const;
  const std::string& received() const { return received_; }

  void SetScript(std::vector<ScriptStep> steps);
  bool ScriptDone() const { return next_step_ >= steps_.size(); }
  std::string PendingStep() const;

  // Reaps the child if it has ended (block: waits up to `timeout` seconds, reading meanwhile).
  // The exit code (128 + signal when killed) and its resource use.
  std::optional<int> WaitExit(double timeout);
  std::optional<int> TryReap();
  const struct rusage& usage() const { return child_->usage(); }
  bool running() const { return child_->running(); }
  void Kill(int signal_number);

 private:
  void Advance();
  // The sink of the child's output: keeps it and answers each ANSI query.
  std::string Take(std::string_view bytes);

  std::unique_ptr<support::ChildOnDescriptor> child_;
  std::optional<double> first_byte_at_;
  std::optional<double> query_at_;
  std::string received_;
  std::size_t typed_mark_ = 0;  // received_.size() at the last Type()
  std::size_t query_scan_ = 0;  // where the search for the next ANSI query resumes
  std::vector<ScriptStep> steps_;
  std::size_t next_step_ = 0;
};

}  // namespace bench
