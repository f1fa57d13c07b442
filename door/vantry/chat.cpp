// Sysop chat: the sysop breaks in with F10 and talks with the caller line by line until the
// sysop's Escape key; the minutes of the chat are given back to the caller.
#include "door/vantry/numbers.h"
#include "door/vantry/vantry.h"

namespace door {

namespace {

std::string ClockText() {
  platform::TimeOfDay now = kit.io.clock->Now();
  return TwoDigits(now.hours) + ":" + TwoDigits(now.minutes);
}

}  // namespace

void SysopChat() {
  // F10 is ignored from here to the end of the chat: the kit drops it while this handler runs.
  state.last_key_time = SecondsNow();
  ClearScreen();
  Print("Sysop CHAT active at " + ClockText(),
        {.foreground = 15, .row = state.cursor_row, .column = state.cursor_col, .line_end = true});
  int start_minute = MinuteOfDay();
  state.chat_active = 1;
  state.cursor_row = 3;
  state.cursor_col = 1;
  kit.io.console->Locate(3, 1);
  while (state.input_text != state.esc) {
    GetInput(0, 0);
    kit.io.console->Locate(state.cursor_row, state.cursor_col);
  }
  state.last_key_time = SecondsNow();
  CheckInactivity(state.last_key_time);
  NewLines(2);
  Print("Sysop CHAT ended at " + ClockText(),
        {.foreground = 15, .row = state.cursor_row, .column = state.cursor_col, .line_end = true});
  int minutes = MinuteOfDay() - start_minute;
  if (minutes < 0) minutes += 1440;
  state.time_adjust = ClampI16(state.time_adjust - static_cast<long long>(minutes));
  UpdateStatus();
  state.chat_active = 0;
  // The answer the chat broke into goes on from what the caller types from here, below the
  // chat; neither the chat's last line nor the Escape that ended it is part of it.
  state.input_text.clear();
}

}  // namespace door
