// The part every TCP-based caller link shares: a non-blocking socket in the event loop, what
// could not be written yet kept in order, reads handed to the protocol, and the end of the
// connection (end of file, a reset, or a close asked for) reported once.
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
  void Ended();
  // Everything sent has gone out; tells the session (`on_drained`).
  virtual void Drained();
  EventLoop& loop() const { return loop_; }
  bool started() const { return started_; }

 private:
  void OnReady(short revents);
  void Flush();
  void UpdateWatch();

  EventLoop& loop_;
  int fd_;
  std::string outgoing_;
  bool started_ = false;
  bool paused_ = false;
  bool closing_ = false;
  bool ended_ = false;
};

}  // namespace server
