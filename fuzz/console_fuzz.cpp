// The local screen's ANSI interpreter fed what the door writes "through DOS": art files,
// text files and the caller's answers, any bytes. The first byte chooses how the rest is cut
// into writes (a sequence may be split between two writes) and the text window; the rest is
// the output. The cursor never leaves the screen, and the terminal display's drawing of any
// screen, whole or as the change from the one before, stays bounded; drawn in CP437 it holds
// no control byte but the ESC of its own sequences.
#include <algorithm>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "platform/console.h"
#include "platform/real/terminal_display.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t how = data[0];
  std::string_view rest = fuzz::AsText(data + 1, size - 1);
  // Bits 0-3: the length of each write (0 = all at once); bits 4-7: the window's top row,
  // its foot the status rows' top (row 23) or, for a top below that, the screen's foot.
  const std::size_t piece = how & 0x0F;
  const int top = 1 + (how >> 4);

  platform::Console console;
  if (top > 1) console.SetWindow(top, top <= 23 ? 23 : platform::kScreenRows);
  platform::Screen before = console.screen();
  while (!rest.empty()) {
    std::string_view chunk = rest.substr(0, piece == 0 ? rest.size() : piece);
    rest.remove_prefix(chunk.size());
    console.WriteDos(chunk);
    const int row = console.cursor_row();
    const int col = console.cursor_col();
    fuzz::Require(row >= 1 && row <= platform::kScreenRows, "the cursor's row is on the screen");
    fuzz::Require(col >= 1 && col <= platform::kScreenCols, "the cursor's column is on the screen");
  }
  const platform::Screen& after = console.screen();
  // A full frame: 2000 cells of at most a colour change and a 3-byte glyph each, and a little
  // for the placing of each row and the cursor.
  constexpr std::size_t kFrameBound = 2000 * (20 + 3) + 25 * 16 + 64;
  fuzz::Require(platform::real::RenderDiff(nullptr, after).size() <= kFrameBound,
                "a whole frame is bounded");
  fuzz::Require(platform::real::RenderDiff(&before, after).size() <= kFrameBound,
                "a changed frame is bounded");
  fuzz::Require(platform::real::RenderDiff(&after, after).size() <= 64,
                "an unchanged screen costs next to nothing");
  const std::string cp437 =
      platform::real::RenderDiff(&before, after, platform::real::Charset::kCp437);
  fuzz::Require(cp437.size() <= kFrameBound, "a CP437 frame is bounded");
  for (char byte : cp437) {
    const auto code = static_cast<unsigned char>(byte);
    fuzz::Require(code == 27 || (code >= 32 && code != 127), "no control code in a CP437 frame");
  }
  return 0;
}
