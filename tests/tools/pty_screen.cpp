// pty_screen: the door's call on a pseudo-terminal, as the browser tests' reference. It runs
// build/brawlton in FOLDER with brawlton.cfg on a raw pty of ROWS x 80 and follows STEPS: an
// argument "=TEXT" waits (20 s at most) for TEXT drawn after the last keys, any other is typed.
// Then it prints the screen as JSON: each row's text in UTF-8 and its cells' PC colours and
// blink, the same cells the browser tests read through xterm.js's buffer.
//
//   pty_screen FOLDER ROWS STEP...
#include <cstdio>
#include <string>

#include "platform/console.h"
#include "support/program_call.h"
#include "text/cp437.h"

namespace {

std::string Json(const std::string& utf8) {
  std::string out = "\"";
  for (unsigned char c : utf8) {
    if (c == '"' || c == '\\') {
      out.push_back('\\');
      out.push_back(static_cast<char>(c));
    } else if (c < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
      out += escaped;
    } else {
      out.push_back(static_cast<char>(c));
    }
  }
  return out + "\"";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: pty_screen FOLDER ROWS STEP...\n");
    return 2;
  }
  support::PtyOptions options;
  options.args = {"brawlton.cfg"};
  options.cooked = false;
  options.rows = std::stoi(argv[2]);
  support::PtyCall call(argv[1], options);
  for (int i = 3; i < argc; ++i) {
    const std::string step = argv[i];
    if (step.size() > 1 && step[0] == '=') {
      if (!call.WaitFor(step.substr(1), 20)) {
        std::fprintf(stderr, "pty_screen: \"%s\" did not come:\n%s\n", step.c_str() + 1,
                     call.screen().Dump().c_str());
        return 1;
      }
    } else {
      call.Type(step);
    }
  }
  call.Drain(0.3);
  const support::CallerScreen& screen = call.screen();
  std::string json = "{\"rows\":[";
  for (int row = 1; row <= screen.rows(); ++row) {
    std::string fg;
    std::string bg;
    std::string blink;
    for (int col = 1; col <= screen.cols(); ++col) {
      fg += (col > 1 ? "," : "") + std::to_string(screen.Foreground(row, col));
      bg += (col > 1 ? "," : "") + std::to_string(screen.Background(row, col));
      blink += (col > 1 ? "," : "") + std::string(screen.Blink(row, col) ? "1" : "0");
    }
    json += std::string(row > 1 ? "," : "") +
            "{\"text\":" + Json(text::Cp437ToUtf8(screen.RowText(row))) + ",\"fg\":[" + fg +
            "],\"bg\":[" + bg + "],\"blink\":[" + blink + "]}";
  }
  std::printf("%s]}\n", json.c_str());
  call.HangUp();
  return 0;
}
