// The web listener's side of the server: each accepted connection is a WebLink that brings
// one HTTP request. GET / is the terminal's page, the page's files beside it, /top the
// top-ten list, /who the running calls, /help the help file (HEAD answers each as GET does,
// without the body); GET /ws, a WebSocket upgrade from the page's own origin (the Host the
// browser asked for, over http or https) or from one the configuration lists
// (web_origins), becomes a caller's line and starts a session at the login screen, like a
// telnet caller's. Connections still at their request are few (max_logins) and short-lived
// (kRequestSeconds); every answer carries the Content-Security-Policy. A request from one of
// the trusted_proxies is the player's whose address that proxy gives (forwarded.h): the
// back-off, the limits and the log see that address.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "server/address_count.h"
#include "server/event_loop.h"
#include "server/web_link.h"

namespace server {

class Server;

class WebFront {
 public:
  static constexpr double kRequestSeconds = 10;

  explicit WebFront(Server& server) : server_(server) {}
  ~WebFront();
  void Accept(int fd, std::string address);
  // Connections from `address` still at their request.
  int WaitingFrom(const std::string& address) const;

 private:
  struct Waiting {
    std::unique_ptr<WebLink> link;
    EventLoop::TimerId timer = 0;
  };
  void OnRequest(WebLink& link, const HttpRequest& request);
  HttpAnswer PageFor(std::string_view path) const;
  bool OriginAllowed(const HttpRequest& request) const;
  void Drop(WebLink* link);
  // Takes `waiting` out of those still at their request.
  void Forget(std::map<WebLink*, Waiting>::iterator waiting);

  Server& server_;
  std::map<WebLink*, Waiting> waiting_;
  AddressCount waiting_from_;  // by the links' addresses
};

}  // namespace server
