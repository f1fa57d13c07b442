// The escape filter's states: ground, ESC, CSI, SS3, the Linux console's ESC [ [ and
// DoorWay's NUL pair.
#include "door/vantry/escape_filter.h"

namespace door {
namespace {

constexpr std::uint8_t kEsc = 27;
constexpr std::uint8_t kCsi8Bit = 0x9B;
constexpr std::uint8_t kCr = 13;

bool IsParameterOrIntermediate(std::uint8_t byte) { return byte >= 0x20 && byte <= 0x3F; }
bool IsFinal(std::uint8_t byte) { return byte >= 0x40 && byte <= 0x7E; }
// What follows ESC O from a key: the arrows, End and Home, F1-F4, and the keypad's keys in its
// application mode (Tab, Enter, the operators, the digits, "=" and the middle key).
bool IsSs3Final(std::uint8_t byte) {
  return std::string_view("ABCDEFHIMPQRSXjklmnopqrstuvwxy").find(static_cast<char>(byte)) !=
         std::string_view::npos;
}

}  // namespace

std::string_view EscapeFilter::Pass(std::uint8_t byte, double now) {
  passed_.clear();
  if (state_ != State::kGround && now - escape_time_ > kSequenceSeconds) {
    // An ESC O that nothing followed in time was Alt+O: its O is the caller's.
    if (state_ == State::kSs3) passed_ += 'O';
    state_ = State::kGround;
  }
  if (!Drops(byte, now)) passed_ += static_cast<char>(byte);
  after_cr_ = byte == kCr;
  return passed_;
}

void EscapeFilter::Start(State state, double now) {
  state_ = state;
  escape_time_ = now;
  csi_started_ = false;
}

bool EscapeFilter::Drops(std::uint8_t byte, double now) {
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
    case State::kSs3:
      state_ = State::kGround;
      if (IsSs3Final(byte)) return true;
      // No key: the O was typed, and so is what follows it.
      passed_ += 'O';
      break;
    case State::kCsi:
      if (byte == '[' && !csi_started_) {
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
    case State::kDoorWay:
      // The scan code, whatever it is.
      state_ = State::kGround;
      return true;
  }
  if (byte == kEsc) {
    Start(State::kEscape, now);
    return true;
  }
  if (byte == kCsi8Bit) {
    Start(State::kCsi, now);
    return true;
  }
  if (byte == 0 && !after_cr_) {
    Start(State::kDoorWay, now);
    return true;
  }
  return false;
}

}  // namespace door
