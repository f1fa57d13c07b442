// A web player's quiet call on the real server: the page is pinged at the configured
// interval (so that a proxy in front keeps the WebSocket open while the caller reads), and
// the call goes on after the pongs. The page is played by Boost.Beast's WebSocket client,
// which answers pings as a browser does.
#include <gtest/gtest.h>

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/buffers_to_string.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/websocket.hpp>
#include <chrono>
#include <functional>
#include <string>

#include "support/server_process.h"

namespace {

namespace beast = boost::beast;
namespace websocket = boost::beast::websocket;
using boost::asio::ip::tcp;

class Page {
 public:
  explicit Page(int port) : socket_(io_) {
    tcp::resolver resolver(io_);
    boost::asio::connect(socket_.next_layer(), resolver.resolve("127.0.0.1", std::to_string(port)));
    const std::string host = "127.0.0.1:" + std::to_string(port);
    socket_.set_option(websocket::stream_base::decorator([host](websocket::request_type& request) {
      request.set(beast::http::field::origin, "http://" + host);
    }));
    socket_.handshake(host, "/ws");
    socket_.binary(true);
    socket_.control_callback([this](websocket::frame_type kind, beast::string_view) {
      if (kind == websocket::frame_type::ping) ++pings;
    });
    Read();
  }

  // Runs the page (reading, answering pings) for `seconds`.
  void RunFor(double seconds) {
    io_.restart();
    io_.run_for(std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::duration<double>(seconds)));
  }
  // Runs the page until `text` has come, at most `seconds`.
  bool WaitFor(const std::string& text, double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (received.find(text) == std::string::npos && std::chrono::steady_clock::now() < end) {
      RunFor(0.05);
    }
    return received.find(text) != std::string::npos;
  }
  void Type(const std::string& keys) {
    socket_.async_write(boost::asio::buffer(keys), [](beast::error_code, std::size_t) {});
  }

  int pings = 0;
  bool ended = false;
  std::string received;

 private:
  void Read() {
    socket_.async_read(buffer_, [this](beast::error_code error, std::size_t) {
      if (error) {
        ended = true;
        return;
      }
      received += beast::buffers_to_string(buffer_.data());
      buffer_.consume(buffer_.size());
      Read();
    });
  }

  boost::asio::io_context io_;
  websocket::stream<tcp::socket> socket_;
  beast::flat_buffer buffer_;
};

TEST(WebKeepAlive, AQuietCallIsPingedAtTheIntervalAndGoesOn) {
  support::ServerProcess server("telnet = off\nweb = 127.0.0.1:0\nweb_ping_seconds = 1\n");
  const int port = server.Port("web");
  ASSERT_NE(port, 0) << server.log();
  Page page(port);
  ASSERT_TRUE(page.WaitFor("Your name: ", 10)) << page.received;
  const int before = page.pings;
  page.RunFor(3.5);
  EXPECT_GE(page.pings - before, 3);
  EXPECT_LE(page.pings - before, 4);
  EXPECT_FALSE(page.ended);
  page.Type("NEW\r");
  EXPECT_TRUE(page.WaitFor("Choose your name", 10)) << page.received;
}

}  // namespace
