// The benchmarks' WebSocket player.
#include "web_caller.h"

#include <poll.h>

#include <boost/asio/connect.hpp>
#include <boost/beast/core/buffers_to_string.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <chrono>
#include <stdexcept>
#include <thread>

#include "pty_node.h"

namespace bench {
namespace {

namespace websocket = boost::beast::websocket;
namespace http = boost::beast::http;
using boost::asio::ip::tcp;

constexpr char kQuery[] = "\x1b[6n";

}  // namespace

WebCaller::WebCaller(int port) : socket_(io_) {
  tcp::resolver resolver(io_);
  boost::asio::connect(socket_.next_layer(), resolver.resolve("127.0.0.1", std::to_string(port)));
  socket_.next_layer().set_option(tcp::no_delay(true));
  const std::string host = "127.0.0.1:" + std::to_string(port);
  socket_.set_option(websocket::stream_base::decorator([host](websocket::request_type& request) {
    request.set(http::field::origin, "http://" + host);
  }));
  socket_.handshake(host, "/ws");
  socket_.binary(true);
}

WebCaller::~WebCaller() {
  boost::beast::error_code ignored;
  socket_.next_layer().close(ignored);
}

void WebCaller::Type(std::string_view keys) {
  socket_.write(boost::asio::buffer(keys.data(), keys.size()));
}

// One message into what was received (waiting for it as long as it takes), the ANSI queries
// in it answered; false when the connection has ended.
bool WebCaller::ReadMessage() {
  boost::beast::flat_buffer buffer;
  boost::beast::error_code error;
  socket_.read(buffer, error);
  if (error) return false;
  received_ += boost::beast::buffers_to_string(buffer.data());
  for (std::size_t at; (at = received_.find(kQuery, queries_answered_)) != std::string::npos;) {
    queries_answered_ = at + sizeof kQuery - 1;
    Type("\x1b[1;1R");
  }
  return true;
}

// The time limit is looked at between messages: a server that sends nothing more keeps the
// benchmark waiting, as the echo it measures would.
bool WebCaller::WaitFor(std::string_view text, double timeout_seconds) {
  const double end = Now() + timeout_seconds;
  for (;;) {
    if (const auto at = received_.find(text); at != std::string::npos) {
      const std::size_t past = at + text.size();
      received_.erase(0, past);
      queries_answered_ = queries_answered_ > past ? queries_answered_ - past : 0;
      return true;
    }
    if (Now() > end || !ReadMessage()) return false;
  }
}

void WebCaller::Drain(double seconds) {
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  pollfd ready{socket_.next_layer().native_handle(), POLLIN, 0};
  while (poll(&ready, 1, 0) > 0 && ReadMessage()) {
  }
  received_.clear();
  queries_answered_ = 0;
}

}  // namespace bench
