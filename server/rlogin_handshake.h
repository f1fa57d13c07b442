// The start of an rlogin connection (RFC 1282): a NUL, then three NUL-terminated strings, the
// client's user name, the server's user name and the terminal type with its speed
// ("ansi-bbs/38400"). The server answers with one NUL, and the bytes after the handshake are
// the caller's. A linked board puts the board and the caller in a user name: the door-server
// networks' "[TAG]Name" (the board's system tag in square brackets before the caller's
// alias), or "BOARD/Name"; either user-name field may carry it (some boards send a password
// in the first and the name in the second), the server's user name is looked at first.
// Pure and bounded: bytes in, the fields or a refusal out.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace server {

class RloginHandshake {
 public:
  enum class State { kReading, kDone, kRefused };
  static constexpr std::size_t kMostFieldBytes = 128;

  // Takes bytes until the handshake is done; the bytes after it go to `rest`.
  State Take(std::string_view bytes, std::string& rest);
  State state() const { return state_; }
  const std::string& client_user() const { return fields_[0]; }
  const std::string& server_user() const { return fields_[1]; }
  const std::string& terminal() const { return fields_[2]; }

 private:
  State state_ = State::kReading;
  bool started_ = false;
  int field_ = 0;
  std::string fields_[3];
};

struct LinkedCaller {
  std::string board;
  std::string caller;
};

// The board and caller of one user-name field; nullopt when the field names no board.
std::optional<LinkedCaller> ParseLinkedUser(std::string_view user);
// The server's user name first, then the client's.
std::optional<LinkedCaller> LinkedCallerOf(const RloginHandshake& handshake);

}  // namespace server
