// The web listener's connection fed what a browser (or anyone who reaches the port) sends, on a
// real socket pair and the server's event loop: an HTTP request, and after an upgrade the
// WebSocket's frames, cut anywhere between two reads (the first byte is the length of each
// read, 0: at most 4 KiB at once). The page's keys are echoed back as the door's screen, so
// the link sends while it takes frames. Nothing reaches the door before the upgrade, never
// more bytes than came, and the link's answer before an upgrade is an HTTP response.
#include <sys/socket.h>
#include <unistd.h>

#include <string>

#include "fuzz_support.h"
#include "server/clock.h"
#include "server/event_loop.h"
#include "server/web_link.h"

namespace {

// One turn of the loop: what is ready is handled, then the loop stops.
void Turn(server::EventLoop& loop) {
  loop.After(0, [&loop] { loop.Stop(); });
  loop.Run();
}

// What the link sent to the page so far, read off the other end.
void Drain(int fd, std::string& sent) {
  char buffer[8192];
  for (ssize_t got; (got = read(fd, buffer, sizeof buffer)) > 0;) {
    if (sent.size() < 64 * 1024) sent.append(buffer, static_cast<std::size_t>(got));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t piece = data[0] == 0 ? 4096 : data[0];
  std::string_view wire = fuzz::AsText(data + 1, size - 1);

  int ends[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, ends) != 0) return 0;
  const int page = ends[1];
  server::SteadyClock clock;
  server::EventLoop loop(clock);
  bool upgraded = false;
  bool closed = false;
  std::size_t to_door = 0;
  std::string sent;
  {
    server::WebLink link(loop, ends[0], "fuzz",
                         [&](server::WebLink& from, const server::HttpRequest& request) {
                           if (!request.upgrade) {
                             from.Answer({404, "text/plain; charset=utf-8", "Not found.\n", {}});
                             return;
                           }
                           from.AcceptWebSocket(request, 0);
                           upgraded = true;
                         });
    link.on_closed = [&] { closed = true; };
    link.on_input = [&](std::string_view keys) {
      fuzz::Require(upgraded, "no key reaches the door before the upgrade");
      to_door += keys.size();
      link.Send(keys);  // the door echoes
    };
    while (!wire.empty() && !closed) {
      const std::string_view read = wire.substr(0, piece);
      const ssize_t written = write(page, read.data(), read.size());
      if (written <= 0) break;
      wire.remove_prefix(static_cast<std::size_t>(written));
      for (int turn = 0; turn < 4 && !closed; ++turn) Turn(loop);
      Drain(page, sent);
    }
    fuzz::Require(to_door <= size, "the door never gets more bytes than came");
    if (!sent.empty() && !upgraded) {
      fuzz::Require(sent.rfind("HTTP/1.1 ", 0) == 0, "the answer is an HTTP response");
    }
  }
  close(page);
  return 0;
}
