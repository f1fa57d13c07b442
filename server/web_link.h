// A web player's connection: first one HTTP request, then either one answer and the close,
// or, when the request is a WebSocket upgrade the web front accepted, the caller's line of a
// call, one binary message per piece of the screen or of the keys.
//
// Boost.Beast's HTTP parser takes the request apart and writes the answers, and wslay frames
// the WebSocket. Both are push parsers that own no socket, no thread and no loop: the bytes
// the server's poll loop read go in, callbacks come out, and what they give to send joins the
// socket's queue. That fits the one single-threaded loop of the server as it is, where a
// library with a loop of its own (Beast's WebSocket stream on Asio, libwebsockets' service
// loop) would need a second loop run beside it or in its place.
//
// On the line the link does what a PC terminal would: the door's CP437 goes to the page as
// UTF-8, and the page's keys come in as a PC terminal sends them (PageKeysToPc), in CP437. A
// message longer than kMostMessage closes the connection (wslay answers "message too big")
// before it is held; a page that does not read its screen stops the reading of its keys.
#pragma once

#include <wslay/wslay.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "server/charset.h"
#include "server/socket_link.h"

namespace server {

struct HttpRequest {
  std::string method;
  std::string target;
  std::string host;
  std::string origin;
  std::string websocket_key;
  bool upgrade = false;  // a WebSocket upgrade of version 13 with its key
  // The client's address as a proxy's headers give it (Forwarded, X-Forwarded-For); to be
  // believed only when the connection comes from a trusted proxy.
  std::optional<std::string> forwarded_for;
};

struct HttpAnswer {
  int status = 200;
  std::string content_type;
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;
  bool head = false;  // the answer to HEAD: the header of the body's answer, without the body
};

class WebLink : public SocketLink {
 public:
  static constexpr std::size_t kMostMessage = 64 * 1024;
  static constexpr std::size_t kMostRequest = 8 * 1024;

  using RequestHandler = std::function<void(WebLink&, const HttpRequest&)>;
  WebLink(EventLoop& loop, int fd, std::string address, RequestHandler on_request);
  ~WebLink() override;

  // Answers the request, with the page's security headers (the Content-Security-Policy and
  // the rest) whatever the answer; the connection closes once the answer has gone.
  void Answer(const HttpAnswer& answer);
  // Takes the WebSocket: from now on this is a caller's line, 80x25. A ping goes to the page
  // every `ping_seconds` (0: never).
  void AcceptWebSocket(const HttpRequest& request, int ping_seconds);

  // The connection comes from a trusted proxy: the player's address is the one it gave.
  void TakeProxiedAddress(std::string address) { address_ = std::move(address); }

  void Send(std::string_view bytes) override;
  bool TranslatesCharset() const override { return true; }
  void PauseInput(bool paused) override;
  void Close(bool now) override;

 private:
  void Received(std::string_view bytes) override;
  void Drained() override;
  void TakeRequest();
  void Pump();
  void UpdatePause();
  void ArmPing();
  void KeepAlive();
  static ssize_t RecvCallback(wslay_event_context_ptr, std::uint8_t* buffer, std::size_t length,
                              int, void* self);
  static ssize_t SendCallback(wslay_event_context_ptr, const std::uint8_t* data, std::size_t length,
                              int, void* self);
  static void MessageCallback(wslay_event_context_ptr, const wslay_event_on_msg_recv_arg* arg,
                              void* self);

  struct Parser;
  std::unique_ptr<Parser> parser_;  // the request, until it is whole
  RequestHandler on_request_;
  bool answered_ = false;
  wslay_event_context_ptr websocket_ = nullptr;
  std::string unread_;  // bytes read from the socket that wslay has not taken yet
  Utf8ToDoor from_page_;
  bool session_paused_ = false;
  bool pumping_ = false;  // inside wslay
  bool close_after_pump_ = false;
  int ping_seconds_ = 0;
  EventLoop::TimerId ping_timer_ = 0;
};

}  // namespace server
