// The escape filter's states: ground, ESC, CSI, SS3 and the Linux console's ESC [ [.
#include "door/vantry/escape_filter.h"

namespace door {
namespace {

constexpr std::uint8_t kEsc = 27;

bool IsParameterOrIntermediate(std::uint8_t byte) { return byte >= 0x20 && byte <= 0x3F; }
bool IsFinal(std::uint8_t byte) { return byte >= 0x40 && byte <= 0x7E; }

}  // namespace

bool EscapeFilter::Drops(std::uint8_t byte, double now) {
  if (state_ != State::kGround && now - escape_time_ > kSequenceSeconds) state_ = State::kGround;
  switch (state_) {
    case State::kGround:
      break;
    case State::kEscape:
      if (byte == '[') {
        state_ = State::kCsi;
        csi_started_ = false;
        return true;
      }
      if (byte == 'O') {
        state_ = State::kSs3;
        return true;
      }
      // The ESC stood alone: what follows is the caller's own (another ESC starts again).
      state_ = State::kGround;
      break;
    case State::kCsi:
    case State::kSs3:
      if (state_ == State::kCsi && byte == '[' && !csi_started_) {
        state_ = State::kLinuxF;
        return true;
      }
      if (IsParameterOrIntermediate(byte)) {
        csi_started_ = true;
        return true;
      }
      state_ = State::kGround;
      if (IsFinal(byte)) return true;
      // A control byte or one with bit 7 set breaks the sequence off and counts as itself.
      break;
    case State::kLinuxF:
      state_ = State::kGround;
      if (IsFinal(byte)) return true;
      break;
  }
  if (byte != kEsc) return false;
  state_ = State::kEscape;
  escape_time_ = now;
  return true;
}

}  // namespace door
