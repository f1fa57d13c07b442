// The kit's run-time context: the door state and kit records, the runner that turns the ways
// a call ends into an exit code, the call's clock, and the event queue with its check points.
#include "door/vantry/kit.h"

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <new>
#include <optional>
#include <system_error>
#include <thread>

#include "door/vantry/state.h"
#include "door/vantry/vantry.h"
#include "platform/file_lock.h"

namespace door {

DoorState state;
Kit kit;

namespace {

// A lock wait of the kit, woken by the call's events. A caller
// who hangs up (or a hang-up signal) during the wait ends the call the normal way; once the
// call is ending anyway, the wait is given up instead (the log line it was for is lost).
class KitLockWait : public platform::LockWait {
 public:
  // Real seconds: the bound is the other program's time, whatever the call's clock says.
  double Now() override {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
  }
  // Before a platform is attached (a test of the files alone) it sleeps as the plain wait does.
  void Pause(double seconds) override {
    if (kit.io.line == nullptr || kit.io.waiter == nullptr) {
      std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
      return;
    }
    const int carrier = static_cast<int>(Event::kCarrierLost);
    if (kit.io.line->CarrierLost()) {
      if (!kit.ending && kit.enabled[carrier] && !kit.running[carrier]) CarrierLost();
      if (kit.ending) {
        throw std::system_error(ECANCELED, std::generic_category(), "the caller is gone");
      }
      // The carrier's event is held: the wait goes on, but the waiter would return at once.
      std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
      return;
    }
    kit.io.waiter->Sleep(seconds);
  }
};

KitLockWait kit_lock_wait;

}  // namespace

void ResetDoor(const platform::Platform& io, std::string command_line) {
  state = DoorState{};
  kit = Kit{};
  kit.io = io;
  kit.command_line = std::move(command_line);
  platform::SetLockWait(&kit_lock_wait);
}

int RunDoor(const std::function<void()>& body) {
  try {
    try {
      body();
      // A game that returns without ending the call still hands the BBS its drop file.
      EndCall("N");
    } catch (const RuntimeFault& fault) {
      if (kit.error_trap_armed) ErrorTrap(fault);
      throw CallEnded{kExitError};
    } catch (const platform::LockTimedOut& timeout) {
      std::string file = std::filesystem::path(timeout.path).filename().string();
      if (kit.error_trap_armed)
        ErrorTrap(RuntimeFault{kLockedFileError, 0, "(" + file + " locked)"});
      throw CallEnded{kExitError};
    } catch (const std::bad_alloc&) {
      if (kit.error_trap_armed) ErrorTrap(RuntimeFault{7, 0});
      throw CallEnded{kExitError};
    }
  } catch (const CallEnded& ended) {
    return ended.exit_code;
  }
}

namespace {

// The clock's time of day in seconds since midnight, worked out once for each epoch of the
// waiter (the time of day moves only with it): the kit asks for it several times for every
// byte a caller sends.
// The reading itself is kept out of line, as the look around of CheckPoint is: what a flood
// runs for every byte is then only the test of the epoch.
[[gnu::noinline]] double ReadClock(std::uint64_t epoch) {
  kit.clock_seconds = platform::SecondsSinceMidnight(kit.io.clock->Now());
  kit.clock_epoch = epoch;
  kit.clock_read = true;
  return kit.clock_seconds;
}

double ClockSeconds() {
  if (kit.io.waiter == nullptr) return platform::SecondsSinceMidnight(kit.io.clock->Now());
  const std::uint64_t epoch = kit.io.waiter->Epoch();
  if (!kit.clock_read || epoch != kit.clock_epoch) return ReadClock(epoch);
  return kit.clock_seconds;
}

}  // namespace

float SecondsNow() { return static_cast<float>(ClockSeconds()); }

double KitSeconds() {
  double now = ClockSeconds();
  if (kit.last_seconds >= 0 && now + 3600 < kit.last_seconds)
    kit.day_offset += platform::kSecondsPerDay;
  kit.last_seconds = now;
  return kit.day_offset + now;
}

std::int16_t MinuteOfDay() {
  platform::TimeOfDay now = kit.io.clock->Now();
  return static_cast<std::int16_t>(now.hours * 60 + now.minutes);
}

namespace {

std::optional<Event> TrapFor(const platform::PcKey& key) {
  if (key.code != 0) return std::nullopt;
  using namespace platform::scan;
  switch (key.scan) {
    case kF3:
      return Event::kF3;
    case kF4:
      return Event::kF4;
    case kF5:
      return Event::kF5;
    case kF7:
      return Event::kF7;
    case kF8:
      return Event::kF8;
    case kF9:
      return Event::kF9;
    case kF10:
      return Event::kF10;
    default:
      break;
  }
  // Alt-X and Alt-N count under any combination of Num Lock and Caps Lock.
  std::uint8_t shift = key.shift & ~(platform::kShiftNumLock | platform::kShiftCapsLock);
  if (shift == platform::kShiftAlt && key.scan == kAltX) return Event::kAltX;
  if (shift == platform::kShiftAlt && key.scan == kAltN) return Event::kAltN;
  return std::nullopt;
}

int Index(Event event) { return static_cast<int>(event); }

bool IsPending(Event event) {
  for (Event queued : kit.pending) {
    if (queued == event) return true;
  }
  return false;
}

// F10 is dropped, not held, while the display is switched off and while a chat runs.
bool F10Ignored() { return kit.f10_ignored || kit.running[Index(Event::kF10)]; }

// Notices what happened since the last check point.
void CollectEvents() {
  while (std::optional<platform::PcKey> key = kit.io.keyboard->ReadKey()) {
    std::optional<Event> trap = TrapFor(*key);
    if (trap && kit.enabled[Index(*trap)] && kit.handlers[Index(*trap)]) {
      if (*trap == Event::kF10 && F10Ignored()) continue;
      kit.pending.push_back(*trap);
    } else {
      kit.local_keys.push_back(*key);
    }
  }
  if (kit.enabled[Index(Event::kTimeCheck)] && KitSeconds() >= kit.next_time_check) {
    while (kit.next_time_check <= KitSeconds()) kit.next_time_check += 30;
    if (!IsPending(Event::kTimeCheck)) kit.pending.push_back(Event::kTimeCheck);
  }
  if (kit.enabled[Index(Event::kCarrierLost)] && !IsPending(Event::kCarrierLost) &&
      kit.io.line->CarrierLost()) {
    kit.pending.push_back(Event::kCarrierLost);
  }
}

}  // namespace

void Raise(Event event) {
  if (!IsPending(event)) kit.pending.push_back(event);
}

namespace {

// The look around of a check point: what happened is noticed and the pending events handled.
// Out of line, so that the check points a flood passes byte by byte stay a few instructions.
[[gnu::noinline]] void LookAround() {
  CollectEvents();
  // A handler runs to its end; its own event is held meanwhile, others may interrupt it.
  for (std::size_t i = 0; i < kit.pending.size();) {
    Event event = kit.pending[i];
    // An F10 taken before F9 switched the display off, or before a chat began, goes with it.
    if (event == Event::kF10 && F10Ignored()) {
      kit.pending.erase(kit.pending.begin() + static_cast<long>(i));
      continue;
    }
    if (kit.running[Index(event)] || !kit.handlers[Index(event)]) {
      ++i;
      continue;
    }
    kit.pending.erase(kit.pending.begin() + static_cast<long>(i));
    kit.running[Index(event)] = true;
    struct Release {
      Event event;
      ~Release() { kit.running[static_cast<int>(event)] = false; }
    } release{event};
    kit.handlers[Index(event)]();
    i = 0;
  }
}

}  // namespace

void CheckPoint() {
  if (kit.ending) return;
  // Keys, the timer and the carrier change only with the platform's epoch: a caller's flood,
  // taken byte by byte, costs one look around per batch read.
  if (kit.io.waiter != nullptr) {
    const std::uint64_t epoch = kit.io.waiter->Epoch();
    if (kit.seen_any && epoch == kit.seen_epoch && kit.pending.empty()) return;
    kit.seen_any = true;
    kit.seen_epoch = epoch;
  }
  LookAround();
}

}  // namespace door
