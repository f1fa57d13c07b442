// The caller's line, as the serial-port driver offered it: open, close (restoring what it
// found), empty the receive buffer, byte waiting, read one byte, send, carrier lost. Back-ends:
// a stream on inherited descriptors (stdin/stdout or a socket), a serial device, the simulation.
#pragma once

#include <cstdint>
#include <string_view>

namespace platform {

class Line {
 public:
  virtual ~Line() = default;
  // 8 data bits, no parity, the speed left as the BBS set it, CTS flow control. Opening a
  // line that is already open, or reopening it after Close(), must never hang up the caller.
  virtual void Open() = 0;
  // Puts the line back as Open() found it; the caller stays connected.
  virtual void Close() = 0;
  // The close of the port refresh: nothing is read until Open() again, but the line keeps the
  // mode Open() set and every byte the caller sends meanwhile.
  virtual void CloseForRefresh() = 0;
  virtual bool IsOpen() const = 0;
  virtual void Purge() = 0;
  virtual bool ByteWaiting() = 0;
  // 0 when nothing waits.
  virtual std::uint8_t ReadByte() = 0;
  // Stops early when the carrier goes.
  virtual void Send(std::string_view bytes) = 0;
  // True once the caller has gone (hang-up, reset, closed socket, DCD low, SIGHUP/SIGTERM).
  virtual bool CarrierLost() = 0;
};

}  // namespace platform
