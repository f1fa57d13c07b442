// The end of a call. EndCall thanks the caller, writes the drop file back for the BBS and
// closes the line; the error trap and ReportError show a fault on the local screen, log it in
// VANTRY.ERR and end the program without the write-back.
#include <array>
#include <utility>

#include "door/putsys/putsys.h"
#include "door/vantry/files.h"
#include "door/vantry/numbers.h"
#include "door/vantry/vantry.h"
#include "platform/file_lock.h"
#include "text/ascii.h"

namespace door {

namespace {

constexpr std::array<std::pair<int, std::string_view>, 22> kErrorTexts = {{
    {2, "Syntax Error"},        {5, "Illegal Function Call"},  {6, "Overflow"},
    {7, "Out of Memory"},       {9, "Subscript out of range"}, {10, "Duplicate Definition"},
    {11, "Division by Zero"},   {14, "Out of String Space"},   {24, "Device Timeout"},
    {52, "Bad File Number"},    {53, "File not found"},        {54, "Bad File Mode"},
    {55, "File already OPEN"},  {57, "Device I/O Error"},      {58, "File Already Exists"},
    {62, "Input Past End"},     {63, "Bad record number"},     {64, "Bad file name"},
    {68, "Device unavailable"}, {70, "Permission denied"},     {75, "Path/File access error"},
    {76, "Path not found"},
}};

std::string DateText() {
  platform::CalendarDate date = kit.io.clock->Today();
  return TwoDigits(date.month) + "-" + TwoDigits(date.day) + "-" + std::to_string(date.year);
}

std::string TimeText() {
  platform::TimeOfDay now = kit.io.clock->Now();
  return TwoDigits(now.hours) + ":" + TwoDigits(now.minutes) + ":" + TwoDigits(now.seconds);
}

// Logging is the last thing a failing door does: a log it cannot write, or one another program
// keeps locked past the wait, is left alone (the fault is on the local screen).
void AppendToErrorLog(const std::string& line) {
  kit.error_log_line = line;
  try {
    AppendTextLine(std::string(kErrorLogName), line);
  } catch (const RuntimeFault&) {
  } catch (const platform::LockTimedOut&) {
  }
}

int Indent(std::string measured) {
  if (measured.size() > 78) measured.resize(78);
  return (80 - static_cast<int>(measured.size())) / 2;
}

// Plain text for a terminal: anything but printable ASCII as "?" (line ends as blanks), and
// with `join_blanks` runs of blanks as one.
std::string PlainText(std::string_view text, bool join_blanks) {
  std::string plain;
  for (char c : text) {
    char shown = c >= 32 && c < 127 ? c : (c == '\t' || c == '\r' || c == '\n' ? ' ' : '?');
    if (join_blanks && shown == ' ' && (plain.empty() || plain.back() == ' ')) continue;
    plain += shown;
  }
  while (!plain.empty() && plain.back() == ' ') plain.pop_back();
  return plain;
}

}  // namespace

std::string EndOfCallLine(int exit_code) {
  std::string line = "brawlton: ";
  std::string message = PlainText(kit.local_message, true);
  if (!kit.started) {
    line += "the call did not start";
  } else if (exit_code == kExitNormal) {
    line += "the call ended normally";
  } else {
    line += "an error ended the call";
  }
  if (!message.empty()) line += ": " + message;
  if (!kit.error_log_line.empty()) {
    line += " (VANTRY.ERR: " + PlainText(kit.error_log_line, false) + ")";
  }
  return line;
}

std::string_view ErrorText(int error_number) {
  for (const auto& [number, text] : kErrorTexts) {
    if (number == error_number) return text;
  }
  return "Undefined error";
}

std::string ReportErrorLogLine(std::int16_t error_number, std::int16_t location,
                               std::string_view detail) {
  std::string line = "Vantry: ERROR # " + NumberText(error_number) + " in Line" +
                     NumberText(location) + " ON " + DateText() + " AT " + TimeText();
  if (!detail.empty()) line.append(" ").append(detail);
  return line;
}

std::string EndCallLogLine(std::int16_t error_number) {
  return "Vantry: ERROR # " + NumberText(error_number) + " ON " + DateText() + " AT " + TimeText();
}

void AppendErrorLogNote(std::string_view note) {
  AppendToErrorLog("Vantry: " + std::string(note) + " ON " + DateText() + " AT " + TimeText());
}

void EndCall(std::string_view show_thanks) {
  if (text::UpperCase(show_thanks) == "Y") {
    NewLines(2);
    std::string title = state.program_title;
    Print(std::string(static_cast<std::size_t>(Indent("Thank YOU FOR USING " + title)), ' ') +
              "Thank you for using ^" + title + "^",
          {.foreground = 14, .line_end = true});
    NewLines(1);
    std::string bbs = text::Trim(state.bbs_name);
    Print(std::string(static_cast<std::size_t>(Indent("PLEASE WAIT WHILE " + bbs + " RELOADS.")),
                      ' ') +
              "Please wait while |" + bbs + "| reloads.",
          {.foreground = 11});
    Print(" ", {.foreground = 15, .line_end = true});
    NewLines(2);
  }
  kit.ending = true;
  WriteBackDropFile();
  if (kit.error_number != 0) AppendToErrorLog(EndCallLogLine(kit.error_number));
  if (state.local_mode == 0 && kit.port_opened) kit.io.line->Close();
  kit.io.console->Flush();
  throw CallEnded{kExitNormal};
}

void ReportError(std::int16_t error_number, std::int16_t location, std::string_view detail) {
  kit.ending = true;
  std::string_view text = ErrorText(error_number);
  kit.io.console->SetColour(28, 0);
  LocalBell();
  kit.io.console->NewLine();
  LocalPrint(text, 12 | 0x80, false);
  LocalPrint("  Aborting.......", 15, true);
  LocalWait(2, true);
  LocalBell();
  AppendToErrorLog(ReportErrorLogLine(error_number, location, detail));
  kit.local_message = text;  // without its "Aborting"
  if (kit.port_opened && kit.io.line->IsOpen()) kit.io.line->Close();
  kit.io.console->Flush();
  throw CallEnded{kExitError};
}

void ErrorTrap(const RuntimeFault& fault) {
  kit.ending = true;
  platform::Console& console = *kit.io.console;
  console.SetWindow(1, 25);
  console.SetColour(7, 0);
  console.ClearWindow();
  DrawBigText("ERROR!", "\xDB", 8, 15, 12);
  LocalWait(5, true);
  ReportError(fault.error_number, fault.location, fault.detail);
}

}  // namespace door
