// The telnet login screen fed a stranger's bytes: a new player's steps or a returning one's,
// line editing, escape sequences, control bytes. The screen never sends a byte the caller
// typed that is not printable ASCII (so nothing typed becomes a control code on the screen),
// and names and passwords in an outcome stay within their fields and the name rules. (That a
// password is echoed as stars is a unit test's: the screen's own words hold many a short
// password.)
#include <string>

#include "fuzz_support.h"
#include "server/login_screen.h"
#include "server/names.h"

namespace {

// What the screen itself draws: its escape sequences and CP437 frame, so the echo is checked
// only between them.
bool EchoIsPrintable(std::string_view out) {
  std::size_t i = 0;
  while (i < out.size()) {
    const unsigned char c = static_cast<unsigned char>(out[i]);
    if (c == 0x1B) {
      const std::size_t end = out.find_first_of("mJHK", i);
      if (end == std::string_view::npos) return false;
      i = end + 1;
      continue;
    }
    if (c < 0x20 && c != '\r' && c != '\n' && c != '\b') return false;
    if (c == 0x7F) return false;
    ++i;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  server::LoginScreen screen("Fuzz Board", [](std::string_view name) { return name == "Taken"; });
  screen.Start();
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::size_t at = 0;
  while (at < bytes.size()) {
    const std::size_t piece = std::min<std::size_t>(1 + (bytes[at] & 0x0F), bytes.size() - at);
    server::LoginScreen::Outcome outcome;
    const std::string out = screen.Feed(bytes.substr(at, piece), outcome);
    at += piece;
    if (!EchoIsPrintable(out)) __builtin_trap();
    if (outcome.kind == server::LoginScreen::Outcome::Kind::kNone) continue;
    // A login's password as typed, one byte past the rule's length at most.
    if (outcome.password.size() > server::kMaxPasswordLength + 1) __builtin_trap();
    if (outcome.name.size() > server::kMaxNameLength || outcome.name.empty()) __builtin_trap();
    if (outcome.kind == server::LoginScreen::Outcome::Kind::kRegister &&
        (!server::NameProblem(outcome.name).empty() || outcome.name == "Taken" ||
         !server::PasswordProblem(outcome.password).empty())) {
      __builtin_trap();
    }
    screen.Refuse("again");
  }
  return 0;
}
