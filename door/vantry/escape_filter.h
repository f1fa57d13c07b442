// The caller's terminal speaks in escape sequences that are no answers: the reply to the
// cursor-position request when it comes late (ESC [ row ; column R), and the keys without a
// character (the arrows, Home, the function keys) as xterm, vt220 and the Linux console send
// them: CSI (ESC [ ... final), SS3 (ESC O final) and ESC [ [ letter. EscapeFilter tells GetInput
// which of the caller's bytes belong to such a sequence, so that none of them is taken as a key
// or echoed. It holds no byte back: each is dropped or passed the moment it is read, so no key
// waits for a time-out. A lone ESC is dropped; a sequence still unfinished a short time after
// its ESC is over, so a stray ESC never swallows what the caller types later.
#pragma once

#include <cstdint>

namespace door {

class EscapeFilter {
 public:
  // Bytes of one sequence come together (a terminal sends each in one write); what comes this
  // long after its ESC is typed by hand.
  static constexpr double kSequenceSeconds = 0.5;

  // True when `byte`, read at `now` (the call's seconds), is part of an escape sequence.
  bool Drops(std::uint8_t byte, double now);

 private:
  enum class State { kGround, kEscape, kCsi, kSs3, kLinuxF };

  State state_ = State::kGround;
  double escape_time_ = 0;
  bool csi_started_ = false;  // the CSI has a parameter or intermediate byte
};

}  // namespace door
