// A door on a pseudo-terminal with the immediate answer to the ANSI query, and the script.
#include "pty_node.h"

#include <poll.h>

#include <algorithm>

#include "support/program_call.h"

namespace bench {
namespace {

constexpr std::string_view kQuery = "\x1b[6n";
constexpr std::string_view kQueryAnswer = "\x1b[1;1R";

}  // namespace

double Now() { return support::MonotonicNow(); }

PtyNode::PtyNode(const NodeOptions& options) {
  // Cooked, as a standard-I/O BBS hands the line over.
  support::CallerPty pty = support::OpenCallerPty(true, 24, 80);
  support::ChildLaunch launch{
      .folder = options.folder, .argv = {options.binary}, .terminal = pty.slave_name};
  launch.argv.insert(launch.argv.end(), options.args.begin(), options.args.end());
  child_ = std::make_unique<support::ChildOnDescriptor>(
      launch, pty.master, pty.slave, [this](std::string_view bytes) { return Take(bytes); });
}

PtyNode::~PtyNode() = default;

std::string PtyNode::Take(std::string_view bytes) {
  if (!first_byte_at_) first_byte_at_ = Now();
  received_.append(bytes);
  std::string answers;
  for (;;) {
    std::size_t at = received_.find(kQuery, query_scan_);
    if (at == std::string::npos) {
      query_scan_ = received_.size() >= kQuery.size() ? received_.size() - kQuery.size() + 1 : 0;
      break;
    }
    if (!query_at_) query_at_ = Now();
    query_scan_ = at + kQuery.size();
    answers += kQueryAnswer;
  }
  return answers;
}

bool PtyNode::Pump() {
  if (output_ended()) return false;
  child_->Read(0);
  Advance();
  return !output_ended();
}

void PtyNode::Advance() {
  while (next_step_ < steps_.size() && Arrived(steps_[next_step_].text)) {
    Type(steps_[next_step_].typed);
    ++next_step_;
  }
}

bool PtyNode::WaitFor(std::string_view text, double timeout) {
  const double end = Now() + timeout;
  for (;;) {
    if (Arrived(text)) return true;
    double left = end - Now();
    if (left <= 0 || output_ended()) return false;
    child_->Read(left);
    Advance();
  }
}

void PtyNode::Drain(double seconds) {
  const double end = Now() + seconds;
  for (double left = seconds; left > 0 && !output_ended(); left = end - Now()) {
    child_->Read(left);
    Advance();
  }
}

void PtyNode::Type(std::string_view bytes) {
  typed_mark_ = received_.size();
  if (!output_ended()) child_->Write(bytes);
}

bool PtyNode::Arrived(std::string_view text) const {
  return received_.find(text, typed_mark_) != std::string::npos;
}

std::string_view PtyNode::SinceTyped() const {
  return std::string_view(received_).substr(typed_mark_);
}

void PtyNode::SetScript(std::vector<ScriptStep> steps) {
  steps_ = std::move(steps);
  next_step_ = 0;
}

std::string PtyNode::PendingStep() const {
  return ScriptDone() ? std::string() : steps_[next_step_].text;
}

std::optional<int> PtyNode::TryReap() { return child_->TryReap(); }

std::optional<int> PtyNode::WaitExit(double timeout) {
  const double end = Now() + timeout;
  for (;;) {
    if (TryReap()) break;
    double left = end - Now();
    if (left <= 0) break;
    if (output_ended()) {
      poll(nullptr, 0, std::min(5, support::PollMilliseconds(left)));
    } else {
      child_->Read(std::min(0.005, left));
      Advance();
    }
  }
  return child_->status();
}

void PtyNode::Kill(int signal_number) { child_->Signal(signal_number); }

}  // namespace bench
