// What the web listener serves besides the WebSocket: the terminal's page (which names the
// telnet and SSH ways in, when those listeners are on), the files it loads (xterm.js and its
// style sheet, bundled into the program at build time, the page's own script and style, and
// the icon), and four pages of text linked from it: the top-ten list in its colours, the
// league's list likewise, who is on, and the help file. Everything is made here, from the
// configuration, the running calls and the game's files; nothing comes from the request but the
// path that chooses it, and every byte of a file is escaped.
#pragma once

#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "server/config.h"
#include "server/who.h"

namespace server {

struct WebFile {
  std::string_view content_type;
  std::string_view body;
};

// A bundled file by its path ("/xterm.js"); nullopt for any other path.
std::optional<WebFile> FindWebFile(std::string_view path);

std::string TerminalPageHtml(const ServerConfig& config);

// The top ten: the coloured list file of the game folder (its ANSI colours as the page's), or
// the plain one when there is no coloured list.
std::string TopTenPageHtml(const ServerConfig& config);
std::string TopTenHtml(std::string_view bbs_name, std::string_view list_cp437);
// The league's list (league/list_files.h) the same way, when the board is in a league.
std::string LeaguePageHtml(const ServerConfig& config);
std::string LeagueHtml(std::string_view bbs_name, std::string_view list_cp437);
// The game folder's help file as text.
std::string HelpPageHtml(const ServerConfig& config);
std::string HelpHtml(std::string_view bbs_name, std::string_view help_cp437);
// The running calls: node, player, way in, since, idle; no addresses.
std::string WhoHtml(std::string_view bbs_name, const std::vector<CallRow>& rows, std::time_t now);

// The policy every answer carries: the page's own files only, the WebSocket back to the
// server it came from, no frames.
inline constexpr char kContentSecurityPolicy[] =
    "default-src 'none'; script-src 'self'; style-src 'self' 'unsafe-inline'; "
    "connect-src 'self'; font-src 'self'; img-src 'self'; base-uri 'none'; form-action 'none'; "
    "frame-ancestors 'none'";

}  // namespace server
