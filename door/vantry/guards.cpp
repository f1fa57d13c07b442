// Call guards and sysop commands: the handlers of the trap table. Each runs at a check point,
// between two steps of a kit operation, and returns to it unless it ends the call.
#include "door/vantry/guards.h"

#include "door/vantry/vantry.h"

namespace door {

namespace {

void Attach(Event event, void (*handler)()) { kit.handlers[static_cast<int>(event)] = handler; }

void Toggle(std::int16_t& flag) {
  flag = flag == -1 ? 0 : -1;
  state.help_page_shown = 0;
  ToggleHelpPage();
}

void PutLocalCursorBack() { kit.io.console->Locate(state.cursor_row, state.cursor_col); }

void ToggleDisplay() {
  platform::Console& console = *kit.io.console;
  if (state.local_display != 0) {
    state.local_display = 0;
    kit.f10_ignored = true;
    console.SetWindow(1, 25);
    console.SetColour(7, 0);
    console.Locate(1, 1);
    console.ShowCursor(false);
    console.ClearWindow();
    return;
  }
  kit.f10_ignored = false;
  state.local_display = -1;
  console.SetWindow(1, 25);
  for (int row = 24; row <= 25; ++row) {
    for (int col = 1; col <= 80; ++col) console.PutCell(row, col, ' ', 0x70);
  }
  console.SetColour(7, 0);
  console.SetWindow(1, 23);
  console.Locate(1, 1);
  console.ShowCursor(true);
  UpdateStatus();
}

void SysopNext(const char* letter) {
  if (state.pcboard_format != 1) return;
  state.sysop_next = state.sysop_next == letter ? " " : letter;
  if (state.local_display == -1) UpdateStatus();
}

void DosShell() {
  // The shell runs as the door's user on this machine: only a sysop who named one gets it.
  if (!kit.io.dos->HasShell()) {
    ShowStatusNotice("The shell is off (no BRAWLTON_SHELL set). F5 does nothing.");
    return;
  }
  NewLines(1);
  Print("Sysop has exited to DOS ...", {.foreground = 12, .line_end = true});
  NewLines(1);
  platform::Console& console = *kit.io.console;
  console.SetWindow(1, 25);
  console.SetColour(7, 0);
  console.ClearWindow();
  console.Flush();
  kit.io.dos->RunShell();
  console.ClearWindow();
  state.last_key_time = SecondsNow();
  ClearScreen();
  NewLines(2);
  Print("I'm back. Thanks for waiting!", {.foreground = 11, .line_end = true, .centre = true});
  NewLines(1);
  Print("Press ENTER to continue", {.foreground = 11, .line_end = true, .centre = true});
}

void TimeCheck() {
  UpdateStatus();
  if (state.time_left < 2) {
    NewLines(1);
    Print("Sorry, but your time has expired!",
          {.foreground = 12, .beep = true, .line_end = true, .centre = true});
    EndCall("Y");
  }
  PutLocalCursorBack();
}

}  // namespace

void AttachHandlers() {
  Attach(Event::kF3, [] { Toggle(state.printer_on); });
  Attach(Event::kF4, [] { Toggle(state.page_bell); });
  Attach(Event::kF5, DosShell);
  Attach(Event::kF7, [] { Toggle(state.caller_alarm); });
  Attach(Event::kF8, [] { EndCall("Y"); });
  Attach(Event::kF9, ToggleDisplay);
  Attach(Event::kF10, SysopChat);
  Attach(Event::kAltX, [] { SysopNext("X"); });
  Attach(Event::kAltN, [] { SysopNext("N"); });
  Attach(Event::kTimeCheck, TimeCheck);
  Attach(Event::kCarrierLost, [] { CarrierLost(); });
}

void EnableSysopKeys() {
  for (Event event : {Event::kF3, Event::kF4, Event::kF5, Event::kF7, Event::kF8, Event::kF9,
                      Event::kF10, Event::kAltX, Event::kAltN}) {
    kit.enabled[static_cast<int>(event)] = true;
  }
}

void CarrierLost() {
  if (state.local_display == -1) {
    // The caller is gone: nothing more goes down the line.
    kit.enabled[static_cast<int>(Event::kCarrierLost)] = false;
    ClearScreen();
    platform::Console& console = *kit.io.console;
    console.Locate(10, 20);
    LocalPrint("Carrier lost ...", 12, false);
    LocalPrint(" Loading ", 11, false);
    LocalPrint(state.bbs_name, 11, true);
  }
  EndCall("N");
}

}  // namespace door
