// A caller's connection as the login and the call see it, whatever the protocol: bytes for
// the caller's screen go out through Send(), the caller's own bytes (the protocol taken off)
// come in through `on_input`, and a vanished caller is `on_closed`. A protocol with a login of
// its own reports the player through `on_identified`; telnet leaves that to the login screen. Each
// listener (telnet, SSH, rlogin, and any later one) is one implementation of this face; the
// sessions, nodes and accounts above it do not know which one they have.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "server/charset.h"

namespace server {

// A player the protocol itself identified (an SSH account, a linked board's caller).
struct Identity {
  std::string name;
  long long user_record = 0;  // 0: none; the account's number + 1 otherwise
  Charset charset = Charset::kCp437;
  bool ask_charset = false;  // the account has no answer to the box question on this way in
};

class CallerLink {
 public:
  virtual ~CallerLink() = default;

  // Starts the connection once the session has set the callbacks: the link's first I/O (a
  // protocol's greeting, the first watch) happens here, never in a constructor, so that a
  // connection that ends at once is always reported through `on_closed`. Once only.
  virtual void Start() = 0;
  virtual void Send(std::string_view bytes) = 0;
  // Bytes accepted by Send() that have not left yet; the call stops reading the door while
  // this is large, so a caller who stops reading cannot make the server hold more.
  virtual std::size_t Backlog() const = 0;
  // Stops taking input for a while (false) and starts again (true).
  virtual void PauseInput(bool paused) = 0;
  // A connection the door can take over as its DOOR32.SYS socket: the descriptor, whatever
  // was sent flushed first; the link lets it go (the caller closes it after the handover).
  // -1 when this protocol cannot be handed over.
  virtual int HandOver() { return -1; }
  // The link shows the door's CP437 to its terminal itself (a web page's): the call is then
  // carried in CP437, whatever character set the account chose for other terminals.
  virtual bool TranslatesCharset() const { return false; }
  // The character set the client's own words make certain (a BBS terminal's name); nothing
  // when only the player can tell.
  virtual std::optional<Charset> CertainCharset() const { return std::nullopt; }
  // The player came in asking to answer the box question again (SSH's user "charset").
  virtual bool AsksToChooseCharset() const { return false; }
  // Closes the connection once what was sent has left (or at once when `now`).
  virtual void Close(bool now) = 0;

  const std::string& address() const { return address_; }
  // The caller's terminal height, when the protocol told it.
  int rows() const { return rows_; }

  std::function<void(std::string_view)> on_input;
  std::function<void()> on_closed;
  std::function<void()> on_drained;  // the backlog has gone out
  // The protocol's own login is done: the call can start.
  std::function<void(const Identity&)> on_identified;
  // The protocol let a caller in without an account (SSH's user "new"): the login screen
  // takes the caller, as it takes every telnet caller.
  std::function<void()> on_login_screen;

 protected:
  explicit CallerLink(std::string address) : address_(std::move(address)) {}
  std::string address_;
  int rows_ = 24;
};

}  // namespace server
