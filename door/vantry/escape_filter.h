// The caller's terminal speaks in escape sequences that are no answers: the reply to the
// cursor-position request when it comes late (ESC [ row ; column R), and the keys without a
// character (the arrows, Home, the function keys) as xterm, vt220, the Linux console and the
// BBS terminals send them: CSI (ESC [ ... final, or the 8-bit CSI byte 155 ... final), SS3
// (ESC O and one of the finals such keys have: A-D, F, H, P-S and the keypad's), ESC [ [ letter,
// and DoorWay's pair of a NUL (not after a CR, where it is telnet's ENTER) and a PC scan code.
// EscapeFilter tells GetInput which of the caller's bytes belong to such a sequence, so that
// none of them is taken as a key or echoed. It holds no byte back but the O of ESC O, which
// passes with the byte after it when that is no SS3 final (Alt+O on a terminal that sends Alt
// as an ESC first): so no key waits for a time-out. A lone ESC is dropped; a sequence still
// unfinished a short time after its ESC is over, so a stray ESC never swallows what the caller
// types later.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace door {

class EscapeFilter {
 public:
  // Bytes of one sequence come together (a terminal sends each in one write); what comes this
  // long after its ESC is typed by hand.
  static constexpr double kSequenceSeconds = 0.5;

  // The caller's own bytes that `byte`, read at `now` (the call's seconds), lets through, in
  // order: none (it is part of a sequence), the byte itself, or the O of an ESC O that was no
  // key and then the byte. Valid until the next call.
  std::string_view Pass(std::uint8_t byte, double now);

 private:
  enum class State { kGround, kEscape, kCsi, kSs3, kLinuxF, kDoorWay };

  // True when `byte` is part of a sequence; may put a held O in front of what passes.
  bool Drops(std::uint8_t byte, double now);
  // Starts a sequence at `now`, in `state`.
  void Start(State state, double now);

  State state_ = State::kGround;
  double escape_time_ = 0;
  bool csi_started_ = false;  // the CSI has a parameter or intermediate byte
  bool after_cr_ = false;     // the last byte read was a CR
  std::string passed_;
};

}  // namespace door
