// Turns the bytes a console terminal sends for its keys into PC key codes: characters, ENTER,
// backspace, ESC, the arrows and Home, F1-F10 and Alt-X / Alt-N. A lone ESC is told from the
// start of a sequence by a short time-out, so the decoder is fed each byte with the time it
// arrived and asked again at its deadline. Sequences it does not know are swallowed whole.
// Its state is bounded whatever it is fed.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>

#include "platform/keyboard.h"

namespace platform::real {

inline constexpr double kNever = std::numeric_limits<double>::infinity();

class KeyDecoder {
 public:
  // No byte this soon after ESC: the sysop pressed ESC alone.
  static constexpr double kEscSeconds = 0.03;
  // A sequence still unfinished this long after its ESC is dropped.
  static constexpr double kSequenceSeconds = 0.5;
  static constexpr std::size_t kMaxQueued = 64;

  // `now` in seconds on any steady clock.
  void Feed(std::uint8_t byte, double now);
  // The next finished key, if any; a held ESC becomes a key once its time-out has passed.
  std::optional<PcKey> Poll(double now);
  // Settles a held ESC (it becomes a key) or sequence (it is dropped) whose time is up.
  void Settle(double now) { Expire(now); }
  // When Poll or Settle must be asked again to settle a held ESC or sequence; kNever when none is
  // held.
  double Deadline() const;
  // A finished key waits (without counting a held ESC whose time-out has not been seen).
  bool Ready() const { return count_ > 0; }

 private:
  enum class State { kGround, kEscape, kCsi, kSs3, kLinuxF };

  void Expire(double now);
  void Ground(std::uint8_t byte, double now);
  void Escape(std::uint8_t byte, double now);
  void Sequence(std::uint8_t byte, double now);
  void FinishCsi(std::uint8_t final_byte);
  void FinishSs3(std::uint8_t final_byte);
  void Push(PcKey key);
  void Begin(State state);
  int FirstParameter() const;

  State state_ = State::kGround;
  double escape_time_ = 0;
  bool after_cr_ = false;  // a LF right after CR is the same ENTER
  std::array<char, 16> params_{};
  std::size_t params_length_ = 0;
  bool unknown_ = false;  // the held sequence is too long or of a form no key sends
  std::array<PcKey, kMaxQueued> queue_{};
  std::size_t first_ = 0;
  std::size_t count_ = 0;
};

}  // namespace platform::real
