// The sysop status rows 24 and 25 of the local screen, and the call's time bookkeeping that
// goes with them: UpdateStatus recomputes the minutes and redraws the status page, and
// ToggleHelpPage switches the rows between the status page and the sysop's key help.
#include "door/status/status.h"

#include "door/vantry/numbers.h"
#include "door/vantry/vantry.h"

namespace door {

namespace {

constexpr std::uint8_t kBar = 0x70;          // black on light grey
constexpr std::uint8_t kNode = 0x4E;         // yellow on red
constexpr std::uint8_t kBlinkingBar = 0xF0;  // blinking black on light grey

// Writes straight into the rows; returns the column after the text.
int Put(int row, int col, std::string_view text, std::uint8_t attribute) {
  for (char c : text) {
    if (col > 80) break;
    kit.io.console->PutCell(row, col++, static_cast<std::uint8_t>(c), attribute);
  }
  return col;
}

void BlankRows() {
  for (int row = 24; row <= 25; ++row) Put(row, 1, std::string(80, ' '), kBar);
}

std::string NodeText() {
  std::string node = std::to_string(state.node_number);
  return state.node_number < 10 ? node + " " : node;
}

std::string ClockText() {
  platform::TimeOfDay now = kit.io.clock->Now();
  return TwoDigits(now.hours) + ":" + TwoDigits(now.minutes);
}

std::string Mark(std::int16_t flag) { return flag == -1 ? "Y" : "N"; }

void DrawStatusPage() {
  int col = Put(24, 1, NodeText(), kNode);
  std::string who = "(" + state.connect_speed +
                    (state.local_mode == 0 && state.error_corrected != 0 ? "E" : "") + ") " +
                    state.user_name;
  col = Put(24, col, who, kBar);
  std::string title = state.program_title + state.program_version;
  int title_col = (79 - static_cast<int>(title.size())) / 2;
  if (title_col < col) title_col = col + 2;
  Put(24, title_col, title, kBar);
  Put(24, 71, ThreeColumns(state.minutes_online), kBar);
  if (state.pcboard_format == 1) Put(24, 74, state.sysop_next, kBlinkingBar);
  Put(24, 75, state.logon_time, kBar);

  Put(25, 1, state.ansi_detected == -1 ? "G" : "A", kBar);
  Put(25, 3, "(" + state.last_call_date + ")  ", kBar);
  Put(25, 15, "Sec(0)=" + std::to_string(state.security_level), kBar);
  col = Put(25, 27, "Times On=" + TimesOnText(state.times_on), kBar);
  Put(25, col,
      "  Up:Dn=" + std::to_string(state.uploads_total) + ":" +
          std::to_string(state.downloads_total),
      kBar);
  Put(25, 60, "HOME=Help", kBar);
  Put(25, 71, ThreeColumns(state.time_left), kBar);
  Put(25, 75, ClockText(), kBar);
}

void DrawHelpPage() {
  int col = Put(24, 1, NodeText(), kNode);
  if (state.pcboard_format == 1) {
    Put(24, col,
        "ALT-N = NEXT   ALT-X = DOS    \x18 = Time+   \x19 = Time-   \x1A = Level+   "
        "\x1B = Level-",
        kBar);
  } else {
    Put(24, col,
        " \x18 = Add Time     \x19 = Subtract Time     \x1A = Add Level     "
        "\x1B = Subtract Level ",
        kBar);
  }
  Put(25, 1, "  F3=Print[ ]  F4=Page[ ]  F5=Shell  F7=Alarm[ ]  F8=Dump  F9=Display  F10=Chat",
      kBar);
  Put(25, 12, Mark(state.printer_on), kBar);
  Put(25, 24, Mark(state.page_bell), kBar);
  Put(25, 47, Mark(state.caller_alarm), kBar);
}

void RestoreTextArea() {
  platform::Console& console = *kit.io.console;
  console.SetWindow(1, 23);
  console.SetColour(7, 0);
  console.Locate(state.cursor_row, state.cursor_col);
}

}  // namespace

std::string ThreeColumns(int value) {
  std::string digits = std::to_string(value);
  if (digits.size() > 3) return "%" + digits;
  return std::string(3 - digits.size(), ' ') + digits;
}

std::string TimesOnText(int value) {
  if (value >= 1000) {
    std::string digits = std::to_string(value);
    digits.insert(digits.size() - 3, ",");
    return digits;
  }
  if (value >= 10) return std::to_string(value);
  return NumberText(value);
}

void UpdateStatus() {
  int now = MinuteOfDay();
  if (now < state.start_minute) now += 1440;
  state.now_minute = static_cast<std::int16_t>(now);
  state.minutes_in_door = ClampI16(now - state.start_minute);
  int online = now - state.logon_minute;
  if (online < 0) online += 1440;
  state.minutes_online = ClampI16(online);
  long long left =
      static_cast<long long>(state.time_limit) - state.time_adjust - state.minutes_in_door;
  state.time_left = ClampI16(left < 1 ? 0 : left);

  if (state.local_display != -1) {
    // Nothing is drawn, yet the text area is narrowed as after every update.
    kit.io.console->SetWindow(1, 23);
    kit.io.console->SetColour(7, 0);
    return;
  }
  kit.io.console->SetWindow(1, 25);
  if (state.help_page_shown != 0) {
    state.help_page_shown = 0;
    BlankRows();
  }
  DrawStatusPage();
  RestoreTextArea();
}

void ShowStatusNotice(std::string_view text) {
  if (state.local_display != -1) return;
  std::string row(text.substr(0, 80));
  row.resize(80, ' ');
  Put(24, 1, row, kNode);
  kit.io.console->Flush();
}

void ToggleHelpPage() {
  if (state.help_page_shown == 0) {
    state.help_page_shown = 1;
    if (state.local_display != -1) return;
    kit.io.console->SetWindow(1, 25);
    BlankRows();
    DrawHelpPage();
    RestoreTextArea();
    kit.io.console->ShowCursor(true);
    return;
  }
  state.help_page_shown = 0;
  if (state.local_display == -1) {
    kit.io.console->SetWindow(1, 25);
    BlankRows();
    RestoreTextArea();
  }
  UpdateStatus();
}

}  // namespace door
