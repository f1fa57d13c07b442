// The terminal's page and the pages of text beside it.
#include "server/web_page.h"

#include <fstream>

#include "server/ansi_html.h"

namespace server {
namespace {

// Builds each page as one string from the configuration, the game folder's files or the running
// calls. For the lists and the help, a function that takes the configuration reads the file and
// hands its bytes to the partner that takes the text, which makes the body or, for empty text, a
// sentence in its place. TextPage then sets that body between PageHead and Links; the terminal's
// page calls those two itself. Nothing is kept between calls, so a changed file shows at the next
// request.
constexpr char kTopTenFile[] = "BRT1.BLT";
constexpr char kColouredTopTenFile[] = "BRT1G.BLT";
constexpr char kHelpFile[] = "PLAYER.HLP";
constexpr char kLeagueFile[] = "BRT1L.BLT";
constexpr char kColouredLeagueFile[] = "BRT1LG.BLT";
// A longer file is cut at 262144 bytes without an error, which bounds the memory one request takes
// for it.
constexpr std::size_t kMostFileSize = 256 * 1024;

// A file of the game folder, its first kMostFileSize bytes; nullopt when it cannot be read.
std::optional<std::string> GameFile(const ServerConfig& config, const char* name) {
  // Binary mode, so that the CP437 bytes and line ends arrive as they are in the file.
  std::ifstream in(config.game_folder / name, std::ios::binary);
  if (!in) return std::nullopt;
  // The buffer starts at the full limit and shrinks to what was read: a file of 1000 bytes ends as
  // 1000. Reading short of the limit sets the stream's fail bit, which is expected here, so
  // gcount() decides and not the stream's state. An empty file gives an empty string, not nullopt.
  std::string text(kMostFileSize, '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  text.resize(static_cast<std::size_t>(in.gcount()));
  return text;
}

// Title and links go in as they stand, so the caller escapes whatever is not fixed text. The head
// is closed here; the body is left to the caller.
std::string PageHead(std::string_view title, std::string_view links) {
  return "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
         "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1, "
         "interactive-widget=resizes-content\">\n<title>" +
         std::string(title) +
         "</title>\n<link rel=\"icon\" href=\"/favicon.svg\" type=\"image/svg+xml\">\n" +
         std::string(links) + "</head>\n";
}

// The links between the pages, the page itself left out.
std::string Links(std::string_view here) {
  const std::pair<std::string_view, std::string_view> pages[] = {{"/", "Play"},
                                                                 {"/top", "Top ten"},
                                                                 {"/league", "League"},
                                                                 {"/who", "Who is on"},
                                                                 {"/help", "Help"}};
  std::string links;
  for (const auto& [path, label] : pages) {
    // The match is exact, so `here` must be spelled as in the table: "/top" leaves Play, League,
    // Who is on and Help, in that order.
    if (path == here) continue;
    if (!links.empty()) links += " &middot; ";
    links += "<a href=\"" + std::string(path) + "\">" + std::string(label) + "</a>";
  }
  return links;
}

// A page of text: a heading, the body, the links.
std::string TextPage(std::string_view path, std::string_view heading, std::string_view body) {
  // The heading serves as the title too and must come already escaped; the body must be finished
  // markup.
  return PageHead(heading, "<link rel=\"stylesheet\" href=\"/page.css\">\n") +
         "<body class=\"text\">\n<h1>" + std::string(heading) + "</h1>\n" + std::string(body) +
         "<nav>" + Links(path) + "</nav>\n</body>\n</html>\n";
}

}  // namespace

std::string TerminalPageHtml(const ServerConfig& config) {
  std::string reach;
  if (config.telnet.enabled) {
    reach += "by telnet: <code>telnet <span class=\"host\">this server</span> " +
             std::to_string(config.telnet.port) + "</code>";
  }
  if (config.ssh.enabled) {
    // The separator is needed only when telnet has put its part in first; with SSH alone the text
    // starts at "by SSH".
    if (!reach.empty()) reach += " &middot; ";
    reach += "by SSH: <code>ssh -p " + std::to_string(config.ssh.port) +
             " -l &quot;your name&quot; <span class=\"host\">this server</span></code> "
             "(your player's name and password; <code>-l new</code> to register)";
  }
  reach =
      reach.empty() ? "Play here, in the browser." : "Play here, in the browser, or " + reach + ".";
  // The order counts: page.css comes after xterm.css, so its rules win where both are equally
  // specific, and the scripts stand last, so the terminal's element exists when they run, xterm.js
  // before page.js.
  return PageHead("Brawlton at " + HtmlText(config.bbs_name),
                  "<link rel=\"stylesheet\" href=\"/xterm.css\">\n"
                  "<link rel=\"stylesheet\" href=\"/page.css\">\n") +
         "<body class=\"play\">\n<div id=\"stage\">\n"
         "<main id=\"terminal\" aria-label=\"The game's terminal\"></main>\n"
         "<div id=\"reach\"><p id=\"ways\">" +
         reach + "</p>\n<nav>" + Links("/") +
         "</nav></div>\n</div>\n"
         "<script src=\"/xterm.js\"></script>\n<script src=\"/page.js\"></script>\n"
         "</body>\n</html>\n";
}

std::string TopTenHtml(std::string_view bbs_name, std::string_view list_cp437) {
  // AnsiToHtml's result is put in as markup, while the board's name is plain text and is escaped
  // here.
  const std::string body = list_cp437.empty()
                               ? "<p>No match has been won here yet.</p>\n"
                               : "<pre class=\"screen\">" + AnsiToHtml(list_cp437) + "</pre>\n";
  return TextPage("/top", "Brawlton top ten at " + HtmlText(bbs_name), body);
}

std::string TopTenPageHtml(const ServerConfig& config) {
  std::optional<std::string> list = GameFile(config, kColouredTopTenFile);
  // The plain list is tried only when the coloured one cannot be opened; an empty coloured file
  // counts as found and gives the sentence for no list.
  if (!list) list = GameFile(config, kTopTenFile);
  return TopTenHtml(config.bbs_name, list.value_or(""));
}

std::string LeagueHtml(std::string_view bbs_name, std::string_view list_cp437) {
  const std::string body =
      list_cp437.empty()
          ? "<p>This board is in no league, or its first table has not come yet.</p>\n"
          : "<pre class=\"screen\">" + AnsiToHtml(list_cp437) + "</pre>\n";
  return TextPage("/league", "The Brawlton League at " + HtmlText(bbs_name), body);
}

std::string LeaguePageHtml(const ServerConfig& config) {
  std::optional<std::string> list = GameFile(config, kColouredLeagueFile);
  if (!list) list = GameFile(config, kLeagueFile);
  return LeagueHtml(config.bbs_name, list.value_or(""));
}

std::string HelpHtml(std::string_view bbs_name, std::string_view help_cp437) {
  const std::string body = help_cp437.empty()
                               ? "<p>There is no help file here.</p>\n"
                               : "<pre class=\"help\">" + AnsiToHtml(help_cp437) + "</pre>\n";
  return TextPage("/help", "Brawlton help at " + HtmlText(bbs_name), body);
}

std::string HelpPageHtml(const ServerConfig& config) {
  // A missing help file and an empty one give the same page.
  return HelpHtml(config.bbs_name, GameFile(config, kHelpFile).value_or(""));
}

std::string WhoHtml(std::string_view bbs_name, const std::vector<CallRow>& rows, std::time_t now) {
  std::string body;
  if (rows.empty()) {
    body = "<p>Nobody is on.</p>\n";
  } else {
    body =
        "<table>\n<thead><tr><th>Node</th><th>Player</th><th>Way in</th><th>Since</th>"
        "<th>Idle</th></tr></thead>\n<tbody>\n";
    // Rows keep the caller's order. Player and way in are free text and are escaped; the other
    // cells are made of digits and punctuation. One `now` serves the whole table, so the idle
    // times can be compared.
    for (const CallRow& row : rows) {
      body += "<tr><td>" + std::to_string(row.node) + "</td><td>" + HtmlText(row.player) +
              "</td><td>" + HtmlText(row.way_in) + "</td><td>" + SinceText(row.since) +
              "</td><td>" + IdleText(static_cast<long long>(now - row.last_input)) + "</td></tr>\n";
    }
    body += "</tbody>\n</table>\n";
  }
  return TextPage("/who", "Who is on Brawlton at " + HtmlText(bbs_name), body);
}

}  // namespace server
