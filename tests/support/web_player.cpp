// The tests' web page.
#include "support/web_player.h"

#include <boost/beast/core/buffers_to_string.hpp>
#include <chrono>

namespace support {

namespace beast = boost::beast;
namespace websocket = boost::beast::websocket;
using boost::asio::ip::tcp;

WebPlayer::WebPlayer(int port, const std::string& from, Headers headers) : socket_(io_) {
  tcp::socket& tcp_socket = socket_.next_layer();
  tcp_socket.open(tcp::v4());
  tcp_socket.bind(tcp::endpoint(boost::asio::ip::make_address(from), 0));
  tcp_socket.connect(
      tcp::endpoint(boost::asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(port)));
  const std::string host = "127.0.0.1:" + std::to_string(port);
  socket_.set_option(websocket::stream_base::decorator(
      [host, headers = std::move(headers)](websocket::request_type& request) {
        request.set(beast::http::field::origin, "http://" + host);
        for (const auto& [name, value] : headers) request.set(name, value);
      }));
  socket_.handshake(host, "/ws");
  socket_.binary(true);
  socket_.control_callback([this](websocket::frame_type kind, beast::string_view) {
    if (kind == websocket::frame_type::ping) ++pings;
  });
  Read();
}

void WebPlayer::RunFor(double seconds) {
  io_.restart();
  io_.run_for(std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::duration<double>(seconds)));
}

bool WebPlayer::WaitFor(const std::string& text, double seconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  const auto found = [&] { return received.find(text, typed_mark_) != std::string::npos; };
  while (!found() && !ended && std::chrono::steady_clock::now() < end) RunFor(0.05);
  return found();
}

void WebPlayer::Type(const std::string& keys) {
  typed_mark_ = received.size();
  socket_.async_write(boost::asio::buffer(keys), [](beast::error_code, std::size_t) {});
}

void WebPlayer::Read() {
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

}  // namespace support
