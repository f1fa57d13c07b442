// ShowTextFile: pages a text file to the caller, 21 counted lines a page. Plain lines go through
// Print in bright white; a line with ESC near its start or end is ANSI art and goes to both
// screens unchanged, so that the caller's terminal and the local ANSI interpreter draw it.
#include <string>
#include <string_view>
#include <vector>

#include "door/vantry/files.h"
#include "door/vantry/numbers.h"
#include "door/vantry/vantry.h"
#include "text/ascii.h"

namespace door {
namespace {

constexpr char kEsc = '\x1b';
constexpr int kPageLines = 22;  // the count at which a page is full: 21 lines shown

bool HasEsc(std::string_view text) { return text.find(kEsc) != std::string_view::npos; }

std::string_view LastChars(std::string_view text, std::size_t count) {
  return text.size() <= count ? text : text.substr(text.size() - count);
}

// ESC among the first 5 or the last 7 characters makes an ANSI line.
bool IsAnsiLine(std::string_view line) {
  return HasEsc(line.substr(0, 5)) || HasEsc(LastChars(line, 7));
}

// An ANSI line bypasses Print. It gets a line end from the kit, and counts towards the page,
// only when it does not itself end in an escape sequence.
int ShowAnsiLine(const std::string& line) {
  if (state.local_display == -1) {
    kit.io.console->Locate(state.cursor_row, state.cursor_col);
    kit.io.console->WriteDos(line);
  }
  if (state.local_mode != 1) kit.io.line->Send(line + '\0');
  if (HasEsc(LastChars(line, 7))) return 0;
  // The kit's cursor never leaves the 23 text rows.
  if (state.cursor_row < 23) ++state.cursor_row;
  state.cursor_col = 1;
  if (state.local_mode != 1) kit.io.line->Send("\r\n");
  return 1;
}

}  // namespace

void ShowTextFile(std::string& file_name) {
  file_name = text::Trim(file_name);
  if (FileMissing(file_name) != 0) {
    NewLines(1);
    Print("File not found!", {.foreground = 12, .beep = true, .line_end = true, .centre = true});
    Delay(2);
    return;
  }
  ClearScreen();
  int count = 1;
  std::vector<std::string> lines = ReadTextLines(file_name, kMaxShownBytes);
  for (const std::string& line : lines) {
    CheckPoint();
    if (IsAnsiLine(line)) {
      count += ShowAnsiLine(line);
    } else {
      Print(line, {.foreground = 15, .line_end = true});
      ++count;
    }
    if (count == kPageLines) {
      PressEnterOrExit();
      if (text::UpperCase(state.input_text) == "E") break;
      count = 1;
      ClearScreen();
    }
  }
  PressEnter();
}

}  // namespace door
