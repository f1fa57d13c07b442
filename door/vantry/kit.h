// The kit's own run-time context, beside the door state: the platform it talks through, the
// event queue of sysop keys, the 30-second timer and the carrier, and the ways a call ends.
//
// Events are recorded when they are noticed and handled at check points between the steps of
// the kit's operations. A handler runs to its end before the interrupted operation goes on;
// while it runs its own event is held. Handlers that end the call never return: EndCall and
// ReportError throw CallEnded, which only the door's runner catches.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "door/vantry/error_numbers.h"
#include "door/vantry/escape_filter.h"
#include "platform/platform.h"

namespace door {

enum class Event : int {
  kF3,
  kF4,
  kF5,
  kF7,
  kF8,
  kF9,
  kF10,
  kAltX,
  kAltN,
  kTimeCheck,
  kCarrierLost,
  kCount
};
inline constexpr int kEventCount = static_cast<int>(Event::kCount);

// Exit codes of the program.
inline constexpr int kExitNormal = 0;   // the call ended through EndCall
inline constexpr int kExitError = 1;    // the error trap ended it (see VANTRY.ERR)
inline constexpr int kExitNoStart = 2;  // no configuration, unknown drop file, bad drop file

// Thrown by the operations that end the program; caught by RunDoor alone.
struct CallEnded {
  int exit_code = kExitNormal;
};

// A lock wait that ran out ends the call with this error (DOS's "Permission denied", the error
// of a file another program has locked).
inline constexpr std::int16_t kLockedFileError = kPermissionDenied;

struct Kit {
  platform::Platform io;
  std::string command_line;

  // Event queue and traps.
  std::array<std::function<void()>, kEventCount> handlers{};
  std::array<bool, kEventCount> enabled{};
  std::array<bool, kEventCount> running{};
  std::deque<Event> pending;
  bool f10_ignored = false;
  double next_time_check = 0;  // kit seconds
  // Sysop keys that are no trap keys, waiting for GetInput.
  std::deque<platform::PcKey> local_keys;
  // The caller's escape sequences (keys without a character, late terminal replies), kept
  // across answers: a sequence may be read partly by one operation and partly by the next.
  EscapeFilter caller_escapes;

  // The game's own files in the door's folder (its roster, its help file), set by the game:
  // the top-ten list files are never written under their names.
  std::vector<std::string> game_files;

  // Called by StartDoor once the drop file has said whether this is a local call, so the
  // program can give the local screen and keyboard to the right terminal.
  std::function<void(bool local_call)> on_call_kind_known;

  // How the call ended, for the line a sysop who started the door by hand reads afterwards
  // (EndOfCallLine): the kit's own messages on the local console, the VANTRY.ERR line written,
  // and whether StartDoor finished.
  std::string local_message;
  std::string error_log_line;
  bool started = false;

  bool error_trap_armed = false;
  bool ending = false;  // EndCall has begun: no more handlers
  bool port_opened = false;
  std::int16_t error_number = 0;  // a fault still recorded when EndCall runs

  // The running seconds of the call: seconds since the midnight before the door started, so
  // that it keeps growing across midnight.
  double day_offset = 0;
  double last_seconds = -1;

  // The waiter's epoch at the last look around of a check point, and at the last reading of
  // the clock (with what it read).
  std::uint64_t seen_epoch = 0;
  bool seen_any = false;
  std::uint64_t clock_epoch = 0;
  bool clock_read = false;
  double clock_seconds = 0;
};

extern Kit kit;

// Puts the door state and the kit back to their start values and attaches the platform.
void ResetDoor(const platform::Platform& io, std::string command_line);

// Runs one call: `body` (the game) inside the kit's error trap. Returns the exit code.
int RunDoor(const std::function<void()>& body);

// Seconds since midnight now, as a float as the door state keeps `last_key_time`.
float SecondsNow();
// Seconds since the midnight before the call began; never goes backwards.
double KitSeconds();
// Minutes since midnight now (hours x 60 + minutes).
std::int16_t MinuteOfDay();

// A check point: takes new keys, the timer and the carrier into the queue and runs the
// handlers of what is pending. Every step of the kit's operations calls it.
void CheckPoint();
// Records an event now (for example the carrier seen lost by an input operation).
void Raise(Event event);

}  // namespace door
