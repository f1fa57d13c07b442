// One door process on its own pseudo-terminal, driven by a caller who answers without delay:
// the benchmarks' stand-in for a BBS node. The child is started as a BBS starts a door (its own
// session, the slave as controlling terminal and as stdin, stdout and stderr, cooked mode, in a
// play folder). The parent side reads the master without blocking, answers the ANSI query the
// moment it arrives, and runs a small script: wait for a text to arrive after the last typing,
// then type. No screen is decoded, so the parent adds as little as possible to the timings and
// hundreds of nodes can be driven from one poll() loop.
//
// Times are CLOCK_MONOTONIC seconds; the start time is taken just before fork().
#pragma once

#include <sys/resource.h>
#include <sys/types.h>

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

  pid_t pid() const { return pid_; }
  int master() const { return master_; }
  double started_at() const { return started_at_; }
  // When the child was reaped (0 while it runs).
  double ended_at() const { return ended_at_; }
  // When the first byte and the ANSI query (ESC [ 6 n) arrived; nullopt until they have.
  std::optional<double> first_byte_at() const { return first_byte_at_; }
  std::optional<double> query_at() const { return query_at_; }
  bool output_ended() const { return output_ended_; }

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
  const struct rusage& usage() const { return usage_; }
  bool running() const { return !status_.has_value(); }
  void Kill(int signal_number);

 private:
  void Advance();

  pid_t pid_ = -1;
  int master_ = -1;
  double started_at_ = 0;
  double ended_at_ = 0;
  std::optional<double> first_byte_at_;
  std::optional<double> query_at_;
  bool output_ended_ = false;
  std::string received_;
  std::size_t typed_mark_ = 0;  // received_.size() at the last Type()
  std::size_t query_scan_ = 0;  // where the search for the next ANSI query resumes
  std::vector<ScriptStep> steps_;
  std::size_t next_step_ = 0;
  std::optional<int> status_;
  struct rusage usage_ {};
};

}  // namespace bench
