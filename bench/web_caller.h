// A web player for the benchmarks: a WebSocket client (Boost.Beast's, blocking) that opens the
// game's socket as the page does (the page's origin, binary messages), answers the door's ANSI
// query as a terminal would, waits for texts in what the server sends (UTF-8) and types keys.
#pragma once

#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/websocket.hpp>
#include <string>
#include <string_view>

namespace bench {

class WebCaller {
 public:
  // `port`: the server's web listener.
  explicit WebCaller(int port);
  ~WebCaller();

  void Type(std::string_view keys);
  // Reads until `text` arrives after what the last wait found; false after `timeout_seconds`.
  bool WaitFor(std::string_view text, double timeout_seconds);
  // Reads whatever comes within `seconds`, and forgets it.
  void Drain(double seconds);

 private:
  boost::asio::io_context io_;
  boost::beast::websocket::stream<boost::asio::ip::tcp::socket> socket_;
  std::string received_;
  std::size_t queries_answered_ = 0;
  bool ReadMessage();
};

}  // namespace bench
