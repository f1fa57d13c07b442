// The simulated caller's line and sysop's keyboard: bytes and keys scheduled at clock times and
// delivered once the clock reaches them, the caller's hang-up, and a record of what was sent.
#include <algorithm>

#include "platform/sim/sim.h"

namespace platform::sim {
namespace {

double When(const SimClock& clock, double at) { return at < 0 ? clock.now() : at; }

// Inserts after every entry of the same or an earlier time, so equal times keep their order.
template <typename Queue, typename Entry>
void Schedule(Queue& queue, Entry entry) {
  auto later = std::upper_bound(queue.begin(), queue.end(), entry.at,
                                [](double at, const Entry& e) { return at < e.at; });
  queue.insert(later, entry);
}

}  // namespace

void SimLine::Open() {
  open_ = true;
  ++open_count_;
}

void SimLine::Close() {
  open_ = false;
  ++close_count_;
}

void SimLine::Purge() {
  while (Due()) incoming_.pop_front();
}

bool SimLine::ByteWaiting() { return open_ && Due(); }

std::uint8_t SimLine::ReadByte() {
  if (!ByteWaiting()) return 0;
  std::uint8_t byte = incoming_.front().byte;
  incoming_.pop_front();
  return byte;
}

void SimLine::Send(std::string_view bytes) {
  if (CarrierLost()) return;
  if (!open_) ++sends_while_closed_;
  sent_.append(bytes);
}

bool SimLine::CarrierLost() { return hangup_at_ >= 0 && clock_.now() >= hangup_at_; }

void SimLine::Inject(std::string_view bytes, double at) {
  const double time = When(clock_, at);
  for (char c : bytes) Schedule(incoming_, Arrival{time, static_cast<std::uint8_t>(c)});
}

void SimLine::HangUpAt(double at) {
  const double time = When(clock_, at);
  if (hangup_at_ < 0 || time < hangup_at_) hangup_at_ = time;
}

std::string SimLine::TakeSent() {
  std::string fresh = sent_.substr(taken_);
  taken_ = sent_.size();
  return fresh;
}

std::optional<double> SimLine::NextEventTime() const {
  std::optional<double> next;
  const double now = clock_.now();
  auto consider = [&](double at) {
    if (at > now && (!next || at < *next)) next = at;
  };
  for (const Arrival& a : incoming_) {
    if (a.at > now) {
      consider(a.at);
      break;
    }
  }
  if (hangup_at_ >= 0) consider(hangup_at_);
  return next;
}

std::optional<PcKey> SimKeyboard::ReadKey() {
  if (!KeyWaiting()) return std::nullopt;
  PcKey key = keys_.front().key;
  keys_.pop_front();
  return key;
}

void SimKeyboard::Press(PcKey key, double at) { Schedule(keys_, Timed{When(clock_, at), key}); }

void SimKeyboard::Type(std::string_view text, double at) {
  const double time = When(clock_, at);
  for (char c : text) Schedule(keys_, Timed{time, PcKey{static_cast<std::uint8_t>(c), 0, 0}});
}

std::optional<double> SimKeyboard::NextEventTime() const {
  for (const Timed& t : keys_) {
    if (t.at > clock_.now()) return t.at;
  }
  return std::nullopt;
}

}  // namespace platform::sim
