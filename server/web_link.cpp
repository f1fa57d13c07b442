// HTTP and the WebSocket on a web player's socket.
#include "server/web_link.h"

#include <openssl/evp.h>

#include <boost/beast/http.hpp>
#include <boost/beast/websocket/rfc6455.hpp>
#include <cstring>
#include <sstream>

#include "server/forwarded.h"
#include "server/web_keys.h"
#include "server/web_page.h"

namespace server {
namespace {

namespace http = boost::beast::http;

// A page that stops reading its screen: its keys wait until this much has gone out.
constexpr std::size_t kMostBacklog = 256 * 1024;
constexpr char kWebSocketGuid[] = "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";
// How long a refused client's further bytes are read (and thrown away) after the refusal.
constexpr double kLingerSeconds = 2;

// Sec-WebSocket-Accept: the key and the protocol's fixed text, SHA-1, Base64.
std::string AcceptKey(const std::string& key) {
  const std::string text = key + kWebSocketGuid;
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_Digest(text.data(), text.size(), digest, &length, EVP_sha1(), nullptr);
  unsigned char encoded[4 * ((EVP_MAX_MD_SIZE + 2) / 3) + 1];
  const int size = EVP_EncodeBlock(encoded, digest, static_cast<int>(length));
  return std::string(reinterpret_cast<char*>(encoded), static_cast<std::size_t>(size));
}

}  // namespace

struct WebLink::Parser {
  http::request_parser<http::empty_body> parser;
  std::string pending;  // read, not yet taken by the parser
};

WebLink::WebLink(EventLoop& loop, int fd, std::string address, RequestHandler on_request)
    : SocketLink(loop, fd, std::move(address)),
      parser_(std::make_unique<Parser>()),
      on_request_(std::move(on_request)) {
  parser_->parser.header_limit(static_cast<std::uint32_t>(kMostRequest));
  parser_->parser.eager(true);
  rows_ = 25;
}

WebLink::~WebLink() {
  if (ping_timer_ != 0) loop().Cancel(ping_timer_);
  if (websocket_ != nullptr) wslay_event_context_free(websocket_);
}

void WebLink::Received(std::string_view bytes) {
  if (websocket_ != nullptr) {
    unread_.append(bytes);
    Pump();
    return;
  }
  if (!parser_ || answered_) return;  // one request a connection; anything after it waits
  parser_->pending.append(bytes);
  TakeRequest();
}

void WebLink::TakeRequest() {
  boost::beast::error_code error;
  const std::size_t used = parser_->parser.put(
      boost::asio::buffer(parser_->pending.data(), parser_->pending.size()), error);
  parser_->pending.erase(0, used);
  if (error == http::error::need_more && parser_->pending.size() < kMostRequest) return;
  // A request with a body (a POST) is answered from its header alone: nothing here takes one.
  const bool header_only =
      error == http::error::unexpected_body && parser_->parser.is_header_done();
  if (!header_only && (error || !parser_->parser.is_done())) {
    Answer({400, "text/plain; charset=utf-8", "Bad request.\n", {}});
    return;
  }
  const auto& message = parser_->parser.get();
  HttpRequest request;
  request.method = std::string(message.method_string());
  request.target = std::string(message.target());
  request.host = std::string(message[http::field::host]);
  request.origin = std::string(message[http::field::origin]);
  request.websocket_key = std::string(message[http::field::sec_websocket_key]);
  std::vector<std::string> forwarded;
  std::vector<std::string> x_forwarded_for;
  for (const auto& field : message) {
    if (field.name() == http::field::forwarded) forwarded.emplace_back(field.value());
    if (boost::beast::iequals(field.name_string(), "X-Forwarded-For")) {
      x_forwarded_for.emplace_back(field.value());
    }
  }
  request.forwarded_for = ForwardedAddress(forwarded, x_forwarded_for);
  request.upgrade = boost::beast::websocket::is_upgrade(message) &&
                    message[http::field::sec_websocket_version] == "13" &&
                    !request.websocket_key.empty();
  unread_ = std::move(parser_->pending);  // a WebSocket's first frames, if any came along
  parser_.reset();
  answered_ = true;
  on_request_(*this, request);
}

void WebLink::Answer(const HttpAnswer& answer) {
  http::response<http::string_body> response{static_cast<http::status>(answer.status), 11};
  response.set(http::field::server, "brawlton-server");
  if (!answer.content_type.empty()) response.set(http::field::content_type, answer.content_type);
  response.set("Content-Security-Policy", kContentSecurityPolicy);
  response.set("X-Content-Type-Options", "nosniff");
  response.set("Referrer-Policy", "no-referrer");
  response.set(http::field::cache_control, "no-store");
  for (const auto& [name, value] : answer.headers) response.set(name, value);
  response.keep_alive(false);
  response.body() = answer.body;
  response.prepare_payload();
  std::ostringstream text;
  if (answer.head) {
    text << response.base();
  } else {
    text << response;
  }
  Write(text.str());
  // A refused request may still be coming in (a header past the limit): the client is to read
  // the refusal, not a reset.
  if (answer.status >= 400) {
    SocketLink::CloseLingering(kLingerSeconds);
  } else {
    SocketLink::Close(false);
  }
}

void WebLink::AcceptWebSocket(const HttpRequest& request, int ping_seconds) {
  http::response<http::empty_body> response{http::status::switching_protocols, 11};
  response.set(http::field::upgrade, "websocket");
  response.set(http::field::connection, "Upgrade");
  response.set(http::field::sec_websocket_accept, AcceptKey(request.websocket_key));
  std::ostringstream text;
  text << response;
  Write(text.str());

  const wslay_event_callbacks callbacks{
      &WebLink::RecvCallback,   &WebLink::SendCallback, nullptr, nullptr, nullptr, nullptr,
      &WebLink::MessageCallback};
  if (wslay_event_context_server_init(&websocket_, &callbacks, this) != 0) {
    websocket_ = nullptr;
    SocketLink::Close(true);
    return;
  }
  wslay_event_config_set_max_recv_msg_length(websocket_, kMostMessage);
  ping_seconds_ = ping_seconds;
  ArmPing();
}

void WebLink::ArmPing() {
  if (ping_seconds_ > 0) ping_timer_ = loop().After(ping_seconds_, [this] { KeepAlive(); });
}

// Proxies close a WebSocket that is quiet for a minute or so, and a caller who reads a screen
// or thinks over a question is quiet for longer: a ping at every tick (the page's browser
// answers it) keeps the way open, whatever went out between two ticks.
void WebLink::KeepAlive() {
  ping_timer_ = 0;
  if (websocket_ == nullptr || wslay_event_get_close_sent(websocket_)) return;
  const wslay_event_msg ping{WSLAY_PING, nullptr, 0};
  wslay_event_queue_msg(websocket_, &ping);
  Pump();
  ArmPing();
}

ssize_t WebLink::RecvCallback(wslay_event_context_ptr context, std::uint8_t* buffer,
                              std::size_t length, int, void* self) {
  auto& link = *static_cast<WebLink*>(self);
  if (link.unread_.empty()) {
    wslay_event_set_error(context, WSLAY_ERR_WOULDBLOCK);
    return -1;
  }
  const std::size_t taken = std::min(length, link.unread_.size());
  std::memcpy(buffer, link.unread_.data(), taken);
  link.unread_.erase(0, taken);
  return static_cast<ssize_t>(taken);
}

ssize_t WebLink::SendCallback(wslay_event_context_ptr, const std::uint8_t* data, std::size_t length,
                              int, void* self) {
  static_cast<WebLink*>(self)->Write(std::string_view(reinterpret_cast<const char*>(data), length));
  return static_cast<ssize_t>(length);
}

void WebLink::MessageCallback(wslay_event_context_ptr, const wslay_event_on_msg_recv_arg* arg,
                              void* self) {
  auto& link = *static_cast<WebLink*>(self);
  if (arg->opcode != WSLAY_BINARY_FRAME && arg->opcode != WSLAY_TEXT_FRAME) return;
  const std::string keys =
      PageKeysToPc(std::string_view(reinterpret_cast<const char*>(arg->msg), arg->msg_length));
  const std::string cp437 = link.from_page_.Take(keys);
  if (!cp437.empty() && link.on_input) link.on_input(cp437);
}

// What came in read, what is to go out sent; a WebSocket closed both ways ends the connection.
// What the messages' handlers send meanwhile is queued and goes out after them, so wslay is
// never entered again from its own callback.
void WebLink::Pump() {
  if (websocket_ == nullptr || pumping_) return;
  pumping_ = true;
  bool failed = false;
  if (wslay_event_want_read(websocket_) && !unread_.empty()) {
    failed = wslay_event_recv(websocket_) != 0;
  }
  if (!failed && wslay_event_want_write(websocket_)) failed = wslay_event_send(websocket_) != 0;
  pumping_ = false;
  if (failed) {
    SocketLink::Close(true);
  } else if (close_after_pump_) {
    SocketLink::Close(false);
  } else if (!wslay_event_want_read(websocket_) && !wslay_event_want_write(websocket_)) {
    SocketLink::Close(false);
  } else {
    UpdatePause();
  }
}

void WebLink::Send(std::string_view bytes) {
  if (websocket_ == nullptr || bytes.empty()) return;
  const std::string utf8 = DoorToUtf8(bytes);
  const wslay_event_msg message{WSLAY_BINARY_FRAME,
                                reinterpret_cast<const std::uint8_t*>(utf8.data()), utf8.size()};
  wslay_event_queue_msg(websocket_, &message);
  Pump();
}

void WebLink::PauseInput(bool paused) {
  session_paused_ = paused;
  UpdatePause();
}

void WebLink::UpdatePause() {
  SocketLink::PauseInput(session_paused_ || Backlog() >= kMostBacklog);
}

void WebLink::Drained() {
  UpdatePause();
  SocketLink::Drained();
}

// A close asked for from a message's handler waits until what that handler sent is out.
void WebLink::Close(bool now) {
  if (ping_timer_ != 0) {
    loop().Cancel(ping_timer_);
    ping_timer_ = 0;
  }
  if (websocket_ != nullptr && !now) {
    if (!wslay_event_get_close_sent(websocket_)) {
      wslay_event_queue_close(websocket_, WSLAY_CODE_NORMAL_CLOSURE, nullptr, 0);
    }
    if (pumping_) {
      close_after_pump_ = true;
      return;
    }
    wslay_event_send(websocket_);
  }
  SocketLink::Close(now);
}

}  // namespace server
