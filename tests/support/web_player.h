// A web player's page as the real server sees it: Boost.Beast's WebSocket client opens /ws with
// the page's own origin, answers pings as a browser does, types keys as binary messages and
// keeps the screen's UTF-8 as it came. It may call from a loopback address of its own
// (127.0.0.x) and add request headers (a proxy's X-Forwarded-For). Every wait is bounded.
#pragma once

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/websocket.hpp>
#include <string>
#include <utility>
#include <vector>

namespace support {

class WebPlayer {
 public:
  using Headers = std::vector<std::pair<std::string, std::string>>;
  explicit WebPlayer(int port, const std::string& from = "127.0.0.1", Headers headers = {});

  // Runs the page (reading, answering pings) for `seconds`.
  void RunFor(double seconds);
  // Runs the page until `text` has come since the last Type(), at most `seconds`.
  bool WaitFor(const std::string& text, double seconds);
  void Type(const std::string& keys);

  int pings = 0;
  bool ended = false;
  std::string received;

 private:
  void Read();

  boost::asio::io_context io_;
  boost::beast::websocket::stream<boost::asio::ip::tcp::socket> socket_;
  boost::beast::flat_buffer buffer_;
  std::size_t typed_mark_ = 0;
};

}  // namespace support
