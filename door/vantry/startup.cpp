// Startup: StartDoor brings the kit up in its fixed order (DOS version, configuration file,
// drop file, traps, timer, line, clear screens); DetectAnsi asks the caller's terminal where
// its cursor is; DrawBigText puts large letters on the local screen.
#include "door/getsys/getsys.h"
#include "door/vantry/files.h"
#include "door/vantry/guards.h"
#include "door/vantry/numbers.h"
#include "door/vantry/vantry.h"
#include "text/ascii.h"

namespace door {

namespace {

constexpr std::uint8_t kLightRedOnBlack = 12;
constexpr std::uint8_t kBrightWhiteOnBlack = 15;
// The longest cursor-position reply after its "[" (row ; column R).
constexpr int kReplyTail = 16;

void ClearLocalScreen() {
  platform::Console& console = *kit.io.console;
  console.SetWindow(1, 25);
  console.SetColour(7, 0);
  console.ClearWindow();
}

void RefuseOldDos() {
  LocalBell();
  ClearLocalScreen();
  LocalPrint("", kBrightWhiteOnBlack, true);
  LocalPrint("This program requires the use of DOS 3.x and above!!", kBrightWhiteOnBlack, true);
  LocalBell();
  LocalWait(5, true);
  EndCall("N");
}

[[noreturn]] void RefuseEmptyCommandLine() {
  ClearLocalScreen();
  LocalBell();
  DrawBigText("ERROR!", "", 8, 18, kLightRedOnBlack);
  kit.io.console->Locate(20, 20);
  LocalPrint("No Configuration file has been specified!", kBrightWhiteOnBlack, false);
  LocalWait(5, true);
  throw CallEnded{kExitNoStart};
}

void ReadConfiguration(const std::string& path) {
  std::vector<std::string> lines = ReadTextLines(path);
  state.drop_file_path = text::UpperCase(text::Trim(LineAt(lines, 1)));
  state.bbs_name = text::Trim(LineAt(lines, 2));
  state.sysop_first_name = text::Trim(LineAt(lines, 3));
  state.sysop_last_name = text::Trim(LineAt(lines, 4));
  state.sysop_name = state.sysop_first_name + " " + state.sysop_last_name;
}

}  // namespace

void StartDoor() {
  int major = kit.io.dos->MajorVersion();
  if (major == 0) major = 1;
  if (major < 3) RefuseOldDos();

  state.time_adjust = 0;
  AttachHandlers();

  state.crlf = "\r\n";
  state.esc = "\x1b";
  state.normal_colour_seq = state.esc + "[1;37;40m";
  state.clear_seq = state.normal_colour_seq + state.esc + "[2J";
  state.key_up = std::string("\0H", 2);
  state.key_down = std::string("\0P", 2);
  state.key_left = std::string("\0K", 2);
  state.key_right = std::string("\0M", 2);

  state.start_minute = MinuteOfDay();
  state.last_key_time = SecondsNow();

  std::string command_line = text::Trim(kit.command_line);
  if (command_line.empty()) RefuseEmptyCommandLine();

  kit.error_trap_armed = true;
  ReadConfiguration(command_line);
  ReadDropFile();

  state.local_mode = state.connect_speed == "LOCAL" ? 1 : 0;
  if (kit.on_call_kind_known) kit.on_call_kind_known(state.local_mode == 1);

  EnableSysopKeys();
  kit.next_time_check = KitSeconds() + 30;
  kit.enabled[static_cast<int>(Event::kTimeCheck)] = true;

  if (state.local_mode != 1) {
    kit.io.line->Open();
    kit.port_opened = true;
  }
  // A local call has no carrier, but the door may still be told to stop (SIGHUP, SIGTERM) or
  // lose its terminal: that ends a local call the same orderly way.
  kit.enabled[static_cast<int>(Event::kCarrierLost)] = true;
  ClearScreen();
  kit.started = true;
}

void DetectAnsi() {
  if (state.local_mode == 1) {
    state.ansi_detected = -1;
    return;
  }
  platform::Line& line = *kit.io.line;
  line.Purge();
  line.Send(state.esc + "[6n");
  Delay(2);
  while (line.ByteWaiting()) {
    std::uint8_t byte = line.ReadByte();
    // The caller's escape filter sees the reply too, so that one cut by the end of the wait
    // has its tail dropped whole when it comes.
    kit.caller_escapes.Pass(byte, KitSeconds());
    if (byte == '[') {
      state.ansi_detected = -1;
      for (int i = 0; i < kReplyTail && line.ByteWaiting(); ++i) {
        kit.caller_escapes.Pass(line.ReadByte(), KitSeconds());
      }
      line.Purge();
      break;
    }
  }
}

void DrawBigText(std::string_view text, std::string_view fill, int row, int column,
                 std::uint8_t attribute) {
  std::uint8_t fill_char = fill.empty() ? 219 : static_cast<std::uint8_t>(fill[0]);
  platform::Console& console = *kit.io.console;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const platform::Glyph& glyph = platform::FontGlyph(static_cast<std::uint8_t>(text[i]));
    for (int r = 0; r < 8; ++r) {
      for (int b = 0; b < 8; ++b) {
        if ((glyph[static_cast<std::size_t>(r)] & (0x80 >> b)) == 0) continue;
        int cell_row = row + r;
        int cell_col = column + static_cast<int>(i) * 8 + b;
        if (cell_row >= 1 && cell_row <= platform::kScreenRows && cell_col >= 1 &&
            cell_col <= platform::kScreenCols) {
          console.PutCell(cell_row, cell_col, fill_char, attribute);
        }
      }
    }
  }
}

}  // namespace door
