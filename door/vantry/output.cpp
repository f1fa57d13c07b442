// Terminal output: Print and the operations built on it. Every text goes to the caller as one
// piece with its position and colour sequences in front, and is mirrored on the local screen.
#include "door/vantry/output.h"

#include <array>
#include <filesystem>

#include "door/vantry/numbers.h"
#include "door/vantry/vantry.h"
#include "text/ascii.h"

namespace door {

namespace {

constexpr std::array<std::string_view, 16> kForegroundText = {
    "[0;30;", "[0;34;", "[0;32;", "[0;36;", "[0;31;", "[0;35;", "[0;33;", "[1;37;",
    "[1;30;", "[1;34;", "[1;32;", "[1;36;", "[1;31;", "[1;35;", "[1;33;", "[1;37;"};
constexpr std::array<std::string_view, 8> kBackgroundText = {"40m", "44m", "42m", "46m",
                                                             "41m", "45m", "43m", "47m"};
constexpr std::string_view kEsc = "\x1b";
constexpr std::string_view kReset = "\x1b[0m";
// Of the kit's own local messages, this much is kept to say how the call ended.
constexpr std::size_t kLocalMessageBound = 400;

struct MarkerKind {
  char marker;
  int colour;
  bool to_last;  // the stretch runs to the last marker rather than the next one
};
constexpr std::array<MarkerKind, 7> kMarkers = {{{'@', 11, true},
                                                 {'^', 12, true},
                                                 {'|', 13, false},
                                                 {'~', 9, false},
                                                 {'`', 10, false},
                                                 {'{', 14, false},
                                                 {'}', 15, false}}};

bool LocalDisplayOn() { return state.local_display == -1; }
bool Remote() { return state.local_mode != 1; }

void SendToCaller(std::string_view bytes) {
  if (Remote() && kit.io.line->IsOpen()) kit.io.line->Send(bytes);
}

std::string WithBlink(std::string sequence) {
  sequence[2] = '5';
  return sequence;
}

}  // namespace

Colours FixColours(int foreground, int background, bool colour_allowed) {
  if (!colour_allowed) return {15, 0};
  if (foreground == 7 || foreground < 0 || foreground > 15) foreground = 15;
  if (background < 0 || background > 7) background = 0;
  return {foreground, background};
}

std::string ColourSequence(int foreground, int background) {
  std::string sequence(kEsc);
  sequence += kForegroundText[static_cast<std::size_t>(foreground)];
  sequence += kBackgroundText[static_cast<std::size_t>(background)];
  return sequence;
}

std::optional<Highlight> FindHighlight(std::string_view text) {
  for (const MarkerKind& kind : kMarkers) {
    std::size_t first = text.find(kind.marker);
    if (first == std::string_view::npos) continue;
    std::size_t second = kind.to_last ? text.rfind(kind.marker) : text.find(kind.marker, first + 1);
    if (second == std::string_view::npos || second == first) continue;
    return Highlight{first, second, kind.colour};
  }
  return std::nullopt;
}

std::string CallerBytes(const PrintLine& line) {
  std::string bytes;
  if (line.ansi) {
    Colours colours = FixColours(line.foreground, line.background, line.colour_allowed);
    std::string colour = ColourSequence(colours.foreground, colours.background);
    bytes = std::string(kEsc) + "[" + std::to_string(line.row) + ";" + std::to_string(line.column) +
            "f";
    if (std::optional<Highlight> pair = FindHighlight(line.text)) {
      Colours marked = FixColours(pair->colour, line.background, line.colour_allowed);
      std::string highlight = ColourSequence(marked.foreground, marked.background);
      if (line.blink) highlight = WithBlink(highlight);
      bytes += colour;
      bytes += line.text.substr(0, pair->first);
      bytes += highlight;
      bytes += line.text.substr(pair->first + 1, pair->second - pair->first - 1);
      bytes += kReset;
      bytes += colour;
      bytes += line.text.substr(pair->second + 1);
    } else {
      bytes += line.blink ? WithBlink(colour) : colour;
      bytes += line.text;
    }
  } else {
    bytes = line.text;
  }
  if (line.beep) bytes += '\a';
  bytes += line.line_end ? std::string_view("\r\n") : std::string_view("\0", 1);
  if (line.blink && line.ansi) bytes += kReset;
  return bytes;
}

void Print(std::string_view text, int foreground, int background, int blink, int beep, int row,
           int column, int line_end, int centre, int letter_case) {
  CheckPoint();
  if (row != 0) state.cursor_row = ClampI16(row);
  if (column != 0) state.cursor_col = ClampI16(column);
  std::string shown = letter_case == 1    ? text::UpperCase(text)
                      : letter_case == -1 ? text::LowerCase(text)
                                          : std::string(text);
  int length = static_cast<int>(shown.size());
  if (centre == 1) state.cursor_col = ClampI16(std::max(1, (80 - length) / 2));

  PrintLine line{shown,
                 foreground,
                 background,
                 blink != 0,
                 beep != 0,
                 state.cursor_row,
                 state.cursor_col,
                 line_end != 0,
                 state.ansi_detected == -1,
                 state.colour_allowed != 0};
  SendToCaller(CallerBytes(line));
  CheckPoint();

  if (LocalDisplayOn()) {
    platform::Console& console = *kit.io.console;
    Colours plain = FixColours(foreground, background, state.colour_allowed != 0);
    int blink_add = blink != 0 ? 16 : 0;
    console.Locate(state.cursor_row, state.cursor_col);
    if (std::optional<Highlight> pair = FindHighlight(shown)) {
      Colours marked = FixColours(pair->colour, background, state.colour_allowed != 0);
      console.SetColour(plain.foreground, plain.background);
      console.Write(std::string_view(shown).substr(0, pair->first));
      console.SetColour(marked.foreground + blink_add, marked.background);
      console.Write(
          std::string_view(shown).substr(pair->first + 1, pair->second - pair->first - 1));
      console.SetColour(plain.foreground, plain.background);
      console.Write(std::string_view(shown).substr(pair->second + 1));
    } else {
      console.SetColour(plain.foreground + blink_add, plain.background);
      console.Write(shown);
    }
    if (line_end != 0) console.NewLine();
  }
  if (line_end != 0) {
    state.cursor_row = static_cast<std::int16_t>(std::min(23, state.cursor_row + 1));
    state.cursor_col = 1;
  } else {
    state.cursor_col = static_cast<std::int16_t>(std::min(80, state.cursor_col + length));
  }
  kit.io.console->SetColour(15, 0);
  CheckPoint();
}

void Print(std::string_view text, const PrintOptions& options) {
  Print(text, options.foreground, options.background, options.blink ? 1 : 0, options.beep ? 1 : 0,
        options.row, options.column, options.line_end ? 1 : 0, options.centre ? 1 : 0,
        static_cast<int>(options.letter_case));
}

void ClearScreen() {
  CheckPoint();
  state.cursor_row = 1;
  state.cursor_col = 1;
  SendToCaller(state.ansi_detected == -1 ? std::string_view(state.clear_seq)
                                         : std::string_view("\f"));
  CheckPoint();
  if (LocalDisplayOn()) {
    platform::Console& console = *kit.io.console;
    console.SetWindow(1, 25);
    console.SetColour(7, 0);
    console.ClearWindow();
    for (int row = 24; row <= 25; ++row) {
      for (int col = 1; col <= 80; ++col) console.PutCell(row, col, ' ', 0x70);
    }
    console.SetColour(7, 0);
    console.SetWindow(1, 23);
    console.Locate(1, 1);
    console.ShowCursor(true);
  }
  UpdateStatus();
  CheckPoint();
}

void NewLines(int count) {
  for (int i = 0; i < count; ++i) {
    CheckPoint();
    SendToCaller(state.crlf);
    if (LocalDisplayOn()) kit.io.console->NewLine();
    if (state.cursor_row + 1 > 23) {
      if (state.chat_active == 1) SendToCaller(state.crlf);
      state.cursor_row = 23;
    } else {
      ++state.cursor_row;
    }
    state.cursor_col = 1;
  }
  if (count > 0) CheckPoint();
}

void PlayMusic(std::string_view music) {
  CheckPoint();
  std::string bytes = state.esc + "[M" + std::string(music) + "\x0e";
  SendToCaller(bytes);
  CheckPoint();
}

void PressEnter() {
  NewLines(1);
  std::string text(27, ' ');
  text += state.ansi_detected == -1 ? "Press <}ENTER}> to Continue" : "Press <ENTER> to Continue";
  Print(text, {.foreground = 12, .blink = true, .row = 23, .column = 1});
  state.keep_line = 1;
  GetInput(1, 0);
  Print(std::string(55, ' '), {.foreground = 12, .row = 23, .column = 1});
}

void PressEnterOrExit() {
  NewLines(1);
  std::string blanks(20, ' ');
  if (state.ansi_detected == -1) {
    Print(blanks + "Press <}ENTER}> to Continue or",
          {.foreground = 12, .blink = true, .row = 23, .column = 1});
    Print("<}E}> to Exit", {.foreground = 12, .blink = true});
  } else {
    Print(blanks + "Press <ENTER> to Continue or <E> to Exit",
          {.foreground = 12, .blink = true, .row = 23, .column = 1});
  }
  GetInput(1, 0);
  Print(std::string(65, ' '), {.foreground = 12, .row = 23, .centre = true});
}

void Delay(int seconds) {
  if (seconds <= 0) return;
  kit.io.console->Flush();
  // Whole seconds of 18 tick changes each, counted from the tick the pause began in.
  const double start = KitSeconds();
  const double start_tick = static_cast<double>(platform::BiosTicks(kit.io.clock->Now()));
  const double target_tick = start_tick + 18.0 * seconds;
  for (;;) {
    double elapsed = KitSeconds() - start;
    double tick = start_tick + elapsed * platform::kTicksPerSecond;
    if (tick >= target_tick) return;
    // A caller who hangs up ends the pause; the next check point ends the call.
    if (kit.io.line->CarrierLost()) return;
    double remaining = (target_tick - tick) / platform::kTicksPerSecond;
    kit.io.waiter->Sleep(remaining + 0.001);
  }
}

std::int16_t FileMissing(std::string_view path) {
  if (path.empty()) return -1;
  std::error_code error;
  return std::filesystem::exists(std::filesystem::path(path), error) && !error ? 0 : -1;
}

void LocalPrint(std::string_view text, std::uint8_t attribute, bool line_end) {
  platform::Console& console = *kit.io.console;
  console.SetColour((attribute & 0x0F) + ((attribute & 0x80) != 0 ? 16 : 0),
                    (attribute >> 4) & 0x07);
  console.Write(text);
  if (line_end) console.NewLine();
  // Kept for the line that says how the call ended; the kit says little here, all of it at
  // the start or the end of a call.
  if (kit.local_message.size() < kLocalMessageBound) {
    kit.local_message += text;
    if (line_end) kit.local_message += ' ';
  }
}

void LocalWait(double seconds, bool key_ends_wait) {
  kit.io.console->Flush();
  const double end = KitSeconds() + seconds;
  for (;;) {
    double remaining = end - KitSeconds();
    if (remaining <= 0) return;
    if (key_ends_wait) {
      kit.io.waiter->WaitForInput(remaining);
      if (kit.io.keyboard->ReadKey()) return;
    } else {
      kit.io.waiter->Sleep(remaining);
    }
    if (kit.io.line->CarrierLost()) return;
  }
}

void LocalBell() { kit.io.dos->Bell(); }

}  // namespace door
