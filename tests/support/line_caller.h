// The caller at the far end of a line that is not the door's own terminal: a TCP socket played
// by a telnet client (libtelnet), or the master of a pseudo-terminal standing in for a serial
// port. What the door sends is decoded into a CallerScreen, which answers the ANSI query; the
// test types, puts bytes of its own on the wire (telnet commands), and hangs up by closing its
// end. The door itself runs under a PtyCall, whose terminal is then the sysop's console (the
// door inherits every descriptor the test leaves without close-on-exec, and the environment).
//
// Every wait is bounded in real time; each operation's real duration is in last_elapsed().
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "support/bounded_read.h"
#include "support/caller_screen.h"

struct telnet_t;
union telnet_event_t;

namespace support {

class LineCaller {
 public:
  enum class Protocol { kTelnet, kRaw };

  // Takes `fd` (the caller's end) over; it is closed by HangUp() or the destructor.
  // `terminal_type`: the name a telnet client gives when asked (TTYPE); "" refuses to say.
  LineCaller(int fd, Protocol protocol, bool answers_ansi = true, std::string terminal_type = "");
  ~LineCaller();
  LineCaller(const LineCaller&) = delete;
  LineCaller& operator=(const LineCaller&) = delete;

  // Reads until `text` is on the screen, drawn after the last Type(), or the time runs out.
  bool WaitFor(std::string_view text, double timeout_seconds = 5);
  // Reads whatever comes within `seconds`.
  void Drain(double seconds);
  // Typed by the caller: through telnet (a 255 doubled) or as it is.
  void Type(std::string_view bytes);
  // Straight onto the wire, for the test's own telnet commands.
  void SendRaw(std::string_view bytes);
  void HangUp();
  // The door closed its end (or its line is gone).
  bool ended() const { return ended_; }

  CallerScreen& screen() { return *screen_; }
  // Every byte that came from the door, before telnet was taken off.
  const std::string& wire() const { return wire_; }
  double last_elapsed() const { return last_elapsed_; }

 private:
  // One poll() of at most `seconds`; reads what came into the screen and answers it.
  ReadOnce Read(double seconds);
  void Send(std::string_view bytes);
  static void OnTelnet(telnet_t* telnet, telnet_event_t* event, void* self);

  std::unique_ptr<CallerScreen> screen_;
  int fd_;
  Protocol protocol_;
  telnet_t* telnet_ = nullptr;
  bool ended_ = false;
  std::string wire_;
  std::string terminal_type_;
  std::uint64_t typed_mark_ = 0;
  double last_elapsed_ = 0;
};

// A TCP connection on the loopback: `door` accepted by a listener on 127.0.0.1 and left
// inheritable (no close-on-exec), as a BBS hands a caller's socket to a door; `caller` the
// connecting end, close-on-exec.
struct TcpPair {
  int door = -1;
  int caller = -1;
};
TcpPair LoopbackTcpPair();

// A listener on 127.0.0.1 at a free port, for a client program that connects by itself.
class LoopbackListener {
 public:
  LoopbackListener();
  ~LoopbackListener();
  LoopbackListener(const LoopbackListener&) = delete;
  LoopbackListener& operator=(const LoopbackListener&) = delete;
  int port() const { return port_; }
  // The next connection, inheritable; -1 when none came in time.
  int Accept(double timeout_seconds);

 private:
  int fd_ = -1;
  int port_ = 0;
};

// A pseudo-terminal pair standing in for a serial port: the test keeps `master` (close-on-exec),
// the door opens the slave by `device` itself.
struct PtyPort {
  int master = -1;
  std::string device;
};
PtyPort OpenPtyPort();

}  // namespace support
