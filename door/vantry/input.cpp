// Terminal input: GetInput reads one answer from the caller's line and the sysop's keyboard at
// once, echoes it on both screens, and watches the carrier, the caller's silence and its own
// time limit while it waits. The wait blocks until the next thing that can happen. The
// caller's escape sequences are taken out first (escape_filter.h): they are no keys.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "door/vantry/numbers.h"
#include "door/vantry/vantry.h"

namespace door {

namespace {

// An answer without a length limit keeps at most this much: no real answer comes near it, and
// a caller who floods the line cannot make the door grow.
constexpr std::size_t kUnlimitedAnswerBound = 4096;

constexpr int kCallerEcho = 10;
constexpr int kSysopEcho = 11;

bool Remote() { return state.local_mode != 1; }

double Silence(float last_key) {
  double now = SecondsNow();
  double silence = now - last_key;
  if (last_key > now) silence += platform::kSecondsPerDay;
  return silence;
}

bool InRefreshWindow(double silence) {
  return (silence >= 50 && silence <= 55) || (silence >= 110 && silence <= 115);
}

void EraseOne() {
  if (state.input_text.empty()) return;
  if (state.local_display == -1) kit.io.console->Write("\x1d \x1d");
  if (Remote() && kit.io.line->IsOpen()) kit.io.line->Send("\b \b");
  state.input_text.pop_back();
  state.cursor_col = static_cast<std::int16_t>(std::max(1, state.cursor_col - 1));
}

enum class Step { kGoOn, kEndOfAnswer, kReturn };

// One accepted character (its key time already noted): echo, keep, then the word wrap and
// the length check.
Step Accept(char character, int echo_colour, int max_length) {
  if (max_length <= 0 && state.input_text.size() >= kUnlimitedAnswerBound) return Step::kGoOn;
  Print(std::string_view(&character, 1), {.foreground = echo_colour});
  state.input_text += character;
  if (state.cursor_col >= 79) {
    // memrchr, not rfind: an answer without a blank is searched whole for every key past the
    // last column, and rfind goes a character at a time.
    const char* text = state.input_text.data();
    const void* found = memrchr(text, ' ', state.input_text.size());
    if (found != nullptr) {
      std::size_t blank = static_cast<std::size_t>(static_cast<const char*>(found) - text);
      std::string word = state.input_text.substr(blank + 1);
      int w = static_cast<int>(word.size());
      state.cursor_col = static_cast<std::int16_t>(state.cursor_col - w);
      Print(std::string(word.size(), ' '),
            {.foreground = echo_colour, .row = state.cursor_row, .column = state.cursor_col});
      NewLines(1);
      Print(word, {.foreground = echo_colour});
      return Step::kReturn;
    }
  }
  if (max_length > 0 && static_cast<int>(state.input_text.size()) >= max_length) {
    return Step::kEndOfAnswer;
  }
  return Step::kGoOn;
}

// `now` is the kit's clock (SecondsNow()) as the byte is taken.
Step CallerByte(std::uint8_t byte, int max_length, float now) {
  // Most of today's terminals send DEL for their backspace key.
  if (byte == 8 || byte == 127) {
    EraseOne();
    return Step::kGoOn;
  }
  if (byte == 13) return Step::kEndOfAnswer;
  if (byte < 31 || byte >= 127) return Step::kGoOn;
  state.last_key_time = now;
  return Accept(static_cast<char>(byte), kCallerEcho, max_length);
}

Step SysopKey(const platform::PcKey& key, int max_length) {
  state.last_key_time = SecondsNow();
  if (key.code == 0) {
    switch (key.scan) {
      case platform::scan::kUp:
        state.time_adjust = ClampI16(state.time_adjust - 5L);
        UpdateStatus();
        break;
      case platform::scan::kDown:
        state.time_adjust = ClampI16(state.time_adjust + 5L);
        UpdateStatus();
        break;
      case platform::scan::kLeft:
        if (state.security_level > INT32_MIN) --state.security_level;
        UpdateStatus();
        break;
      case platform::scan::kRight:
        if (state.security_level < INT32_MAX) ++state.security_level;
        UpdateStatus();
        break;
      case platform::scan::kHome:
        ToggleHelpPage();
        break;
      default:
        break;
    }
    return Step::kGoOn;
  }
  if (key.code == 27) {
    if (state.chat_active != 1) return Step::kGoOn;
    state.input_text = state.esc;
    return Step::kReturn;
  }
  if (key.code == 8) {
    EraseOne();
    return Step::kGoOn;
  }
  if (key.code == 13) return Step::kEndOfAnswer;
  if (key.code >= 31 && key.code <= 127) {
    return Accept(static_cast<char>(key.code), kSysopEcho, max_length);
  }
  return Step::kGoOn;
}

// Nothing the wait looks at has moved since it looked at `epoch`: the epoch is the same (no
// bytes read, key, timer or carrier news, and the kit's clock moves only with it), no trap is
// due and no sysop key waits.
bool Settled(std::uint64_t epoch) {
  return kit.io.waiter->Epoch() == epoch && kit.pending.empty() && kit.local_keys.empty();
}

// The caller's bytes that wait in the line, from the first. The wait's checks (check point,
// carrier, silence, time limit) give the same answer until the epoch moves, so the bytes of
// one read are taken together while it stands still: a flood costs one round of checks a
// read, not one a byte. `checked` is the epoch of the wait's last checks, `time_up` the time
// limit's answer now.
Step CallerBytes(std::uint64_t checked, int max_length, bool time_up) {
  platform::Line& line = *kit.io.line;
  // The clock stands still with the epoch, so it is read once for the bytes of this round.
  const double now = KitSeconds();
  const float key_time = SecondsNow();
  for (;;) {
    std::uint8_t byte = line.ReadByte();
    Step step = Step::kGoOn;
    for (char passed : kit.caller_escapes.Pass(byte, now)) {
      if (step != Step::kGoOn) break;
      step = CallerByte(static_cast<std::uint8_t>(passed), max_length, key_time);
    }
    // A read for the next bytes moves the epoch: they wait for the next round of checks.
    if (step != Step::kGoOn || time_up || !line.IsOpen() || !line.ByteWaiting() ||
        !Settled(checked)) {
      return step;
    }
  }
}

// The earliest moment something can happen while nothing is typed.
double NextDeadline(double start, int time_limit) {
  double now = KitSeconds();
  double deadline = now + 3600;
  if (time_limit != 0) deadline = std::min(deadline, start + std::abs(time_limit) + 0.01);
  double silence = Silence(state.last_key_time);
  // Inside a refresh window every pass refreshes the port again.
  if (InRefreshWindow(silence)) return now;
  int limit = state.inactivity_limit < 60 ? 300 : state.inactivity_limit;
  for (double edge : {50.0, 110.0, static_cast<double>(limit) + 0.01}) {
    if (silence < edge) deadline = std::min(deadline, now + (edge - silence));
  }
  if (kit.enabled[static_cast<int>(Event::kTimeCheck)]) {
    deadline = std::min(deadline, kit.next_time_check);
  }
  return std::max(deadline, now);
}

}  // namespace

void GetInput(int max_length, int time_limit) {
  state.input_text.clear();
  state.last_key_time = SecondsNow();
  const double start = KitSeconds();
  for (;;) {
    CheckPoint();
    if (Remote() && kit.io.line->CarrierLost()) CarrierLost();
    CheckInactivity(state.last_key_time);
    const std::uint64_t checked = kit.io.waiter->Epoch();
    bool busy = false;
    Step step = Step::kGoOn;
    if (Remote() && kit.io.line->IsOpen() && kit.io.line->ByteWaiting()) {
      busy = true;
      const bool time_up = time_limit != 0 && KitSeconds() - start > std::abs(time_limit);
      step = CallerBytes(checked, max_length, time_up);
    }
    if (step == Step::kGoOn) {
      CheckPoint();
      if (!kit.local_keys.empty()) {
        busy = true;
        platform::PcKey key = kit.local_keys.front();
        kit.local_keys.pop_front();
        step = SysopKey(key, max_length);
      }
    }
    if (step == Step::kReturn) return;
    if (step == Step::kEndOfAnswer) {
      if (state.keep_line == 1) {
        state.keep_line = 0;
      } else {
        NewLines(1);
      }
      return;
    }
    if (time_limit != 0 && KitSeconds() - start > std::abs(time_limit)) {
      state.input_text = "-1";
      return;
    }
    if (!busy) {
      kit.io.console->Flush();
      kit.io.waiter->WaitForInput(NextDeadline(start, time_limit) - KitSeconds());
    }
  }
}

void CheckInactivity(float last_key) {
  CheckPoint();
  double silence = Silence(last_key);
  if (state.inactivity_limit < 60) state.inactivity_limit = 300;
  if (silence > state.inactivity_limit) {
    NewLines(2);
    int limit = state.inactivity_limit;
    std::string message = "Keyboard timeout after " + std::to_string(limit / 60) + "." +
                          std::to_string((limit % 60) * 100 / 60) + " minutes . . .";
    Print(message, {.foreground = 12, .beep = true, .line_end = true, .centre = true});
    Delay(3);
    EndCall("Y");
  }
  if (InRefreshWindow(silence) && (state.local_mode == 0 || state.connect_speed != "LOCAL")) {
    // The port refresh: close and reopen the line without hanging up the caller, keeping its
    // mode (a terminal stays raw, so a key typed meanwhile is not echoed by it) and its bytes.
    kit.enabled[static_cast<int>(Event::kCarrierLost)] = false;
    kit.io.line->CloseForRefresh();
    Delay(2);
    kit.io.line->Open();
    if (kit.io.line->CarrierLost()) CarrierLost();
    kit.enabled[static_cast<int>(Event::kCarrierLost)] = true;
    state.local_mode = 0;
  }
}

}  // namespace door
