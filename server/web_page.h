// What the web listener serves besides the WebSocket: the terminal's page (which names the
// telnet and SSH ways in, when those listeners are on), the files it loads (xterm.js and its
// style sheet, bundled into the program at build time, and the page's own script and style),
// and the top-ten list as a page. Everything is made here, from the configuration and the
// game's files; nothing comes from the request but the path that chooses it.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "server/config.h"

namespace server {

struct WebFile {
  std::string_view content_type;
  std::string_view body;
};

// A bundled file by its path ("/xterm.js"); nullopt for any other path.
std::optional<WebFile> FindWebFile(std::string_view path);

std::string TerminalPageHtml(const ServerConfig& config);

// The plain top-ten list file of the game folder (its CP437 text as UTF-8, escaped for HTML,
// control bytes left out) as a page.
std::string TopTenPageHtml(const ServerConfig& config);
std::string TopTenHtml(std::string_view bbs_name, std::string_view list_cp437);

// The policy every answer carries: the page's own files only, the WebSocket back to the
// server it came from, no frames.
inline constexpr char kContentSecurityPolicy[] =
    "default-src 'none'; script-src 'self'; style-src 'self' 'unsafe-inline'; "
    "connect-src 'self'; font-src 'self'; img-src 'self'; base-uri 'none'; form-action 'none'; "
    "frame-ancestors 'none'";

}  // namespace server
