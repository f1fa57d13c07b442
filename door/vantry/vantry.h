// The door kit's operations, the only way the game talks to the caller and the sysop.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "door/vantry/kit.h"
#include "door/vantry/state.h"

namespace door {

// Startup (startup.cpp).
void StartDoor();
void DetectAnsi();
// Large letters from the 8x8 font on the local screen only; `fill` empty draws full blocks.
void DrawBigText(std::string_view text, std::string_view fill, int row, int column,
                 std::uint8_t attribute);

// Output (output.cpp). Colours are the PC's: foreground 0-15, background 0-7.
enum class LetterCase { kAsItIs = 0, kUpper = 1, kLower = -1 };
// How Print shows its text, by name; whatever is left out is 0, false or as it is.
struct PrintOptions {
  int foreground = 0;
  int background = 0;
  bool blink = false;
  bool beep = false;  // a bell follows the text towards the caller
  int row = 0;        // 0: at the kit's cursor
  int column = 0;     // 0: at the kit's cursor
  bool line_end = false;
  bool centre = false;  // in the middle of the 80 columns, whatever the column
  LetterCase letter_case = LetterCase::kAsItIs;
};
void Print(std::string_view text, const PrintOptions& options);
// The same with every option a number, as the kit's interface has them: non-zero blink, beep
// and line end are on; centre 1 centres; letter case 1 is upper, -1 lower, any other as it is.
void Print(std::string_view text, int foreground, int background, int blink, int beep, int row,
           int column, int line_end, int centre, int letter_case);
void ClearScreen();
void NewLines(int count);
void PlayMusic(std::string_view music);
void PressEnter();
void PressEnterOrExit();
// A pause of whole seconds, 18 ticks each, without check points.
void Delay(int seconds);
// -1 when the path is empty or names no existing file, else 0.
std::int16_t FileMissing(std::string_view path);

// Text on the local console only (the kit's own messages before the line is open, and the
// error report) at the local cursor, `line_end` ending the line. The attribute is the PC's:
// foreground + 16 x background, + 128 to blink.
void LocalPrint(std::string_view text, std::uint8_t attribute, bool line_end);
// Waits up to `seconds`; a local key press ends it early when `key_ends_wait`.
void LocalWait(double seconds, bool key_ends_wait);
// The PC speaker.
void LocalBell();

// Input (input.cpp).
void GetInput(int max_length, int time_limit);
void CheckInactivity(float last_key);

// End of a call (endcall.cpp). Neither returns.
[[noreturn]] void EndCall(std::string_view show_thanks);
[[noreturn]] void ReportError(std::int16_t error_number, std::int16_t location,
                              std::string_view detail = {});
// The error trap for a fault inside the kit: the big ERROR!, a pause, ReportError.
[[noreturn]] void ErrorTrap(const RuntimeFault& fault);
// The error text of an error number ("File not found", ...).
std::string_view ErrorText(int error_number);
// The two forms of a VANTRY.ERR line, dated now; a detail, when there is one, ends the first.
std::string ReportErrorLogLine(std::int16_t error_number, std::int16_t location,
                               std::string_view detail = {});
std::string EndCallLogLine(std::int16_t error_number);
// One plain line saying how the call that ended with `exit_code` ended: normally, the error
// and its VANTRY.ERR line, or why it did not start. Printable ASCII only, no line end.
std::string EndOfCallLine(int exit_code);
// Notes in VANTRY.ERR, dated now, something the door mended on its own while the call goes on
// ("Vantry: " + `note` + " ON MM-DD-YYYY AT HH:MM:SS"). A log it cannot write is left alone.
void AppendErrorLogNote(std::string_view note);

// Call guards (guards.cpp).
[[noreturn]] void CarrierLost();
// Sysop chat (chat.cpp), the F10 handler.
void SysopChat();

// Sysop status rows (door/status).
void UpdateStatus();
void ToggleHelpPage();
// A one-line notice for the sysop on status row 24, until the rows are next drawn; nothing
// else changes, and nothing is drawn while the local display is off.
void ShowStatusNotice(std::string_view text);

// Top-ten list and text files (topten_files.cpp, textfile.cpp).
void UpdateTopTen(double score);
void OfferTopTen();
// Makes the three top-ten files whole and consistent, as the champion screen needs them at the
// start of a call: a missing list is started, and what a killed update or a damaged file left
// is healed as UpdateTopTen heals it.
void CheckTopTen();
void ShowTextFile(std::string& file_name);

}  // namespace door
