// The part every TCP-based caller link shares: a non-blocking socket in the event loop, what
// could not be written yet kept in order, reads handed to the protocol, and the end of the
// connection (end of file, a reset, or a close asked for) reported once.
//
// A close after a refusal the peer must read (an HTTP error while the client may still be
// sending its request) lingers: once the answer is out the link sends its end (FIN), reads
// and throws away what still comes for a bounded time, and closes when the peer has closed
// too or the time is up. Closing with unread bytes would make the kernel answer with a reset,
// and a reset can take the answer from the peer before it has read it.
#pragma once

#include <string>

#include "server/caller_link.h"
#include "server/event_loop.h"

namespace server {

class SocketLink : public CallerLink {
 public:
  SocketLink(EventLoop& loop, int fd, std::string address);
  ~SocketLink() override;

  // Watches the socket; a protocol that greets the caller does so after this.
  void Start() override;
  std::size_t Backlog() const override { return outgoing_.size(); }
  void PauseInput(bool paused) override;
  void Close(bool now) override;

 protected:
  // The bytes as read from the socket.
  virtual void Received(std::string_view bytes) = 0;
  // Puts bytes on the wire, after what is still waiting.
  void Write(std::string_view bytes);
  // The socket, taken out of the loop, flushed (waiting a moment at most), no longer ours.
  int Release();
  // The close of a refusal: what is queued goes out, then the link lingers for at most
  // `seconds` as above.
  void CloseLingering(double seconds);
  void Ended();
  // Everything sent has gone out; tells the session (`on_drained`).
  virtual void Drained();
  EventLoop& loop() const { return loop_; }
  bool started() const { return started_; }

 private:
  void OnReady(short revents);
  void Flush();
  void UpdateWatch();
  void Linger();

  EventLoop& loop_;
  int fd_;
  std::string outgoing_;
  bool started_ = false;
  bool paused_ = false;
  bool closing_ = false;
  bool ended_ = false;
  double linger_seconds_ = 0;  // > 0: the close lingers
  bool write_shut_ = false;
  EventLoop::TimerId linger_timer_ = 0;
};

}  // namespace server
