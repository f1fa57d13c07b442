// The key decoder's state machine: ground, ESC, CSI (ESC [), SS3 (ESC O) and the Linux
// console's function keys (ESC [ [), with a small ring of finished keys.
#include "platform/real/key_decoder.h"

namespace platform::real {
namespace {

constexpr std::uint8_t kEsc = 27;

constexpr PcKey Char(std::uint8_t code) { return PcKey{code, 0, 0}; }
constexpr PcKey Extended(std::uint8_t scan_code) { return PcKey{0, scan_code, 0}; }
constexpr PcKey Alt(std::uint8_t scan_code) { return PcKey{0, scan_code, kShiftAlt}; }

// Meta bytes: the letter with bit 7 set, as terminals send Alt keys in 8-bit mode.
constexpr std::uint8_t kMetaX = 0x80 | 'x';
constexpr std::uint8_t kMetaN = 0x80 | 'n';

bool IsParameter(std::uint8_t byte) { return byte >= 0x30 && byte <= 0x3F; }
bool IsIntermediate(std::uint8_t byte) { return byte >= 0x20 && byte <= 0x2F; }
bool IsFinal(std::uint8_t byte) { return byte >= 0x40 && byte <= 0x7E; }

// The arrows and Home, as CSI and SS3 share them.
std::optional<PcKey> CursorKey(std::uint8_t final_byte) {
  switch (final_byte) {
    case 'A':
      return Extended(scan::kUp);
    case 'B':
      return Extended(scan::kDown);
    case 'C':
      return Extended(scan::kRight);
    case 'D':
      return Extended(scan::kLeft);
    case 'H':
      return Extended(scan::kHome);
    case 'P':
    case 'Q':
    case 'R':
    case 'S':
      return Extended(static_cast<std::uint8_t>(scan::kF1 + (final_byte - 'P')));
    default:
      return std::nullopt;
  }
}

// ESC [ n ~ keys.
std::optional<PcKey> TildeKey(int number) {
  if (number == 1 || number == 7) return Extended(scan::kHome);
  if (number >= 11 && number <= 15)
    return Extended(static_cast<std::uint8_t>(scan::kF1 + number - 11));
  if (number >= 17 && number <= 21)
    return Extended(static_cast<std::uint8_t>(scan::kF1 + 5 + number - 17));
  return std::nullopt;
}

}  // namespace

void KeyDecoder::Feed(std::uint8_t byte, double now) {
  Expire(now);
  bool was_after_cr = after_cr_;
  after_cr_ = false;
  switch (state_) {
    case State::kGround:
      if (was_after_cr && byte == '\n') return;
      Ground(byte, now);
      break;
    case State::kEscape:
      Escape(byte, now);
      break;
    case State::kCsi:
    case State::kSs3:
    case State::kLinuxF:
      Sequence(byte, now);
      break;
  }
}

std::optional<PcKey> KeyDecoder::Poll(double now) {
  Expire(now);
  if (count_ == 0) return std::nullopt;
  PcKey key = queue_[first_];
  first_ = (first_ + 1) % kMaxQueued;
  --count_;
  return key;
}

double KeyDecoder::Deadline() const {
  switch (state_) {
    case State::kGround:
      return kNever;
    case State::kEscape:
      return escape_time_ + kEscSeconds;
    default:
      return escape_time_ + kSequenceSeconds;
  }
}

void KeyDecoder::Expire(double now) {
  if (state_ == State::kGround || now < Deadline()) return;
  if (state_ == State::kEscape) Push(Char(kEsc));
  state_ = State::kGround;
}

void KeyDecoder::Ground(std::uint8_t byte, double now) {
  if (byte == kEsc) {
    state_ = State::kEscape;
    escape_time_ = now;
  } else if (byte == '\r' || byte == '\n') {
    after_cr_ = byte == '\r';
    Push(Char(13));
  } else if (byte == 8 || byte == 127) {
    Push(Char(8));
  } else if (byte == kMetaX) {
    Push(Alt(scan::kAltX));
  } else if (byte == kMetaN) {
    Push(Alt(scan::kAltN));
  } else if (byte >= 1 && byte < 127) {
    // Printable characters and the other control keys (Tab, Ctrl-letters) as the PC gives them.
    Push(Char(byte));
  }
  // NUL and other bytes with bit 7 set (UTF-8 text) give no key.
}

void KeyDecoder::Escape(std::uint8_t byte, double now) {
  switch (byte) {
    case '[':
      Begin(State::kCsi);
      return;
    case 'O':
      Begin(State::kSs3);
      return;
    case 'x':
    case 'X':
      Push(Alt(scan::kAltX));
      break;
    case 'n':
    case 'N':
      Push(Alt(scan::kAltN));
      break;
    case kEsc:
      // The first ESC stood alone; the second may start a sequence.
      Push(Char(kEsc));
      escape_time_ = now;
      return;
    default:
      break;  // another Alt combination: no PC key of ours
  }
  state_ = State::kGround;
}

void KeyDecoder::Begin(State state) {
  state_ = state;
  params_length_ = 0;
  unknown_ = false;
}

void KeyDecoder::Sequence(std::uint8_t byte, double now) {
  if (state_ == State::kLinuxF) {
    state_ = State::kGround;
    if (byte >= 'A' && byte <= 'E')
      Push(Extended(static_cast<std::uint8_t>(scan::kF1 + byte - 'A')));
    else if (byte == kEsc)
      Ground(byte, now);
    return;
  }
  if (state_ == State::kCsi && byte == '[' && params_length_ == 0 && !unknown_) {
    state_ = State::kLinuxF;
    return;
  }
  if (IsParameter(byte)) {
    if (params_length_ < params_.size()) {
      params_[params_length_++] = static_cast<char>(byte);
    } else {
      unknown_ = true;
    }
    return;
  }
  if (IsIntermediate(byte)) {
    unknown_ = true;
    return;
  }
  State finished = state_;
  state_ = State::kGround;
  if (IsFinal(byte)) {
    if (unknown_) return;
    if (finished == State::kCsi)
      FinishCsi(byte);
    else
      FinishSs3(byte);
    return;
  }
  // A byte no sequence contains ends the held one unfinished; an ESC starts the next.
  if (byte == kEsc) Ground(byte, now);
}

int KeyDecoder::FirstParameter() const {
  int number = 0;
  for (std::size_t i = 0; i < params_length_ && params_[i] != ';'; ++i) {
    if (params_[i] < '0' || params_[i] > '9' || number > 999) return -1;
    number = number * 10 + (params_[i] - '0');
  }
  return number;
}

void KeyDecoder::FinishCsi(std::uint8_t final_byte) {
  // Modifier forms such as ESC [ 1 ; 5 A give the plain key.
  if (final_byte == '~') {
    if (std::optional<PcKey> key = TildeKey(FirstParameter())) Push(*key);
    return;
  }
  // ESC [ row ; col R is a cursor report, not F3: P-S count only as ESC [ P or ESC [ 1 ; m P.
  bool function_key = final_byte >= 'P' && final_byte <= 'S';
  if (function_key && params_length_ > 0 && FirstParameter() != 1) return;
  if (std::optional<PcKey> key = CursorKey(final_byte)) Push(*key);
}

void KeyDecoder::FinishSs3(std::uint8_t final_byte) {
  if (std::optional<PcKey> key = CursorKey(final_byte)) Push(*key);
}

void KeyDecoder::Push(PcKey key) {
  if (count_ == kMaxQueued) return;  // nobody reads keys this far behind
  queue_[(first_ + count_) % kMaxQueued] = key;
  ++count_;
}

}  // namespace platform::real
