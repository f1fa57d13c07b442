// The call carried between the door's pseudo-terminal and the caller's connection, both ways,
// in batches: what the door has written is read as far as it goes and sent to the caller in
// one piece; the caller's keys are written to the door as they come. A CP437 caller's bytes
// pass untouched; a UTF-8 caller's are translated in one pass each way. A caller who stops
// reading stops the reading of the door (the link's backlog), and a door that stops reading
// stops the reading of the caller, so neither makes the server hold more than a little.
#pragma once

#include <string>
#include <string_view>

#include "server/caller_link.h"
#include "server/charset.h"
#include "server/event_loop.h"

namespace server {

class Relay {
 public:
  // Takes the door's terminal `pty_master` (made non-blocking here, closed by the relay) and
  // the link's input.
  Relay(EventLoop& loop, CallerLink& link, int pty_master, Charset charset);
  ~Relay();
  Relay(const Relay&) = delete;
  Relay& operator=(const Relay&) = delete;

  // The door has exited: what it wrote before goes to the caller, then the terminal closes.
  void Finish();
  // Closes the door's terminal: the hang-up a BBS gives (SIGHUP and end of input follow).
  void CloseTerminal();
  // The caller's connection has ended: nothing more goes to it.
  void CallerGone();
  // The loop's time when the caller's keys last came (the relay's start, before any).
  double last_input() const { return last_input_; }

 private:
  void FromDoor(bool all);
  void ToDoor(std::string_view bytes);
  void FlushToDoor();
  void UpdateWatch();

  EventLoop& loop_;
  CallerLink& link_;
  int pty_;
  Charset charset_;
  Utf8ToDoor from_caller_;
  std::string to_door_;       // the caller's keys the door has not taken yet
  bool door_let_go_ = false;  // the door's side of its terminal is closed
  bool caller_gone_ = false;
  double last_input_;
};

}  // namespace server
