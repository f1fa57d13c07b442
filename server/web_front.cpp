// Requests of the web listener.
#include "server/web_front.h"

#include <unistd.h>

#include <algorithm>
#include <ctime>

#include "server/log.h"
#include "server/server.h"
#include "server/web_page.h"
#include "text/quote.h"

namespace server {
namespace {

// Sees a web connection from its arrival to an HTTP answer or a game session. Accept files the
// link in waiting_ under a timer and counts its address in waiting_from_; OnRequest then answers
// with a page, a file or a refusal, or moves the link out to the server as a session. Forget
// undoes what Accept recorded, so timer, count and map entry go together, and a link that closes
// while waiting reaches it through Drop.
HttpAnswer Page(int status, std::string_view content_type, std::string body) {
  return HttpAnswer{status, std::string(content_type), std::move(body), {}};
}

HttpAnswer Html(std::string body) { return Page(200, "text/html; charset=utf-8", std::move(body)); }

HttpAnswer Text(int status, std::string_view text) {
  return Page(status, "text/plain; charset=utf-8", std::string(text) + "\n");
}

}  // namespace

WebFront::~WebFront() {
  // The timers hold bare link pointers, and the links are destroyed along with waiting_.
  for (auto& [link, waiting] : waiting_) server_.loop().Cancel(waiting.timer);
}

void WebFront::Accept(int fd, std::string address) {
  if (waiting_.size() >= static_cast<std::size_t>(server_.config().max_logins) ||
      !server_.RoomForLogin(address)) {
    close(fd);
    return;
  }
  auto link = std::make_unique<WebLink>(
      server_.loop(), fd, std::move(address),
      [this](WebLink& from, const HttpRequest& request) { OnRequest(from, request); });
  // Stays valid when the unique_ptr is moved into the map, as the link itself does not move.
  WebLink* key = link.get();
  link->on_closed = [this, key] { Drop(key); };
  const EventLoop::TimerId timer =
      server_.loop().After(kRequestSeconds, [key] { key->Close(true); });
  waiting_from_.Add(key->address());
  waiting_.emplace(key, Waiting{std::move(link), timer});
  // Started last, so that a request or a close finds the link already stored and counted.
  key->Start();
}

int WebFront::WaitingFrom(const std::string& address) const { return waiting_from_.Of(address); }

void WebFront::Forget(std::map<WebLink*, Waiting>::iterator waiting) {
  server_.loop().Cancel(waiting->second.timer);
  // Before the erase, which may destroy the link whose address is read here.
  waiting_from_.Remove(waiting->first->address());
  waiting_.erase(waiting);
}

// Dropped after the handler that closed it has returned.
void WebFront::Drop(WebLink* link) {
  server_.loop().After(0, [this, link] {
    const auto found = waiting_.find(link);
    if (found != waiting_.end()) Forget(found);
  });
}

bool WebFront::OriginAllowed(const HttpRequest& request) const {
  if (request.origin.empty()) return false;
  // Compared as whole text, port included: a Host of bbs:8080 matches that name and port under
  // either scheme, but not bbs alone.
  if (!request.host.empty() &&
      (request.origin == "http://" + request.host || request.origin == "https://" + request.host)) {
    return true;
  }
  const auto& listed = server_.config().web_origins;
  return std::find(listed.begin(), listed.end(), request.origin) != listed.end();
}

// The answer to a request for a page or a file (HEAD as GET, without the body).
HttpAnswer WebFront::PageFor(std::string_view path) const {
  const ServerConfig& config = server_.config();
  if (path == "/") return Html(TerminalPageHtml(config));
  if (path == "/top") return Html(TopTenPageHtml(config));
  if (path == "/league") return Html(LeaguePageHtml(config));
  if (path == "/help") return Html(HelpPageHtml(config));
  if (path == "/who") return Html(WhoHtml(config.bbs_name, server_.WhoIsOn(), std::time(nullptr)));
  if (const auto file = FindWebFile(path)) {
    return Page(200, file->content_type, std::string(file->body));
  }
  return Text(404, "Not found.");
}

void WebFront::OnRequest(WebLink& link, const HttpRequest& request) {
  const auto& proxies = server_.config().trusted_proxies;
  if (request.forwarded_for &&
      std::find(proxies.begin(), proxies.end(), link.address()) != proxies.end()) {
    // Counted from now on under the player's address.
    waiting_from_.Remove(link.address());
    // Between the two counts because both read address(): Forget must later remove the same
    // address that was added.
    link.TakeProxiedAddress(*request.forwarded_for);
    waiting_from_.Add(link.address());
  }
  const bool head = request.method == "HEAD";
  if (request.method != "GET" && !head) {
    HttpAnswer answer = Text(405, "Only GET and HEAD are served here.");
    answer.headers.emplace_back("Allow", "GET, HEAD");
    link.Answer(answer);
    return;
  }
  // /top?x=1 becomes /top; without a question mark find gives npos and the whole target stays.
  const std::string path = request.target.substr(0, request.target.find('?'));
  if (path != "/ws" || head) {
    HttpAnswer answer = path == "/ws" ? Text(400, "This is the game's WebSocket.") : PageFor(path);
    answer.head = head;
    link.Answer(answer);
    return;
  }
  if (!request.upgrade) {
    link.Answer(Text(400, "This is the game's WebSocket."));
    return;
  }
  // Browsers let a page of any site open a WebSocket, so the origin has to be checked on this
  // side.
  if (!OriginAllowed(request)) {
    LogEvent("web socket from " + link.address() + " refused: foreign origin " +
             text::Quoted(request.origin));
    link.Answer(Text(403, "This page's origin may not open the game."));
    return;
  }
  if (!server_.RoomForLogin(link.address(), 1)) {
    link.Answer(Text(503, "The server is busy. Please call again later."));
    return;
  }
  const auto found = waiting_.find(&link);
  if (found == waiting_.end()) return;
  // Taken out before Forget, whose erase would otherwise destroy the link while its own request is
  // being handled; Forget also cancels the timer that would close the new session.
  std::unique_ptr<WebLink> owned = std::move(found->second.link);
  Forget(found);
  owned->AcceptWebSocket(request, server_.config().web_ping_seconds);
  server_.AddSession(std::move(owned), "web").Begin(true);
}

}  // namespace server
