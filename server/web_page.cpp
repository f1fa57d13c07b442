// The terminal's page and the top-ten page.
#include "server/web_page.h"

#include <fstream>

#include "server/charset.h"

namespace server {
namespace {

constexpr char kTopTenFile[] = "BRT1.BLT";
// The most TopTenPageHtml reads; a longer list file is cut off at this many bytes.
constexpr std::size_t kMostListSize = 256 * 1024;

// CP437 text as HTML text in UTF-8: the markup characters escaped, control bytes dropped
// (line ends kept).
std::string HtmlText(std::string_view cp437) {
  // Escaping works on the CP437 bytes and conversion comes last, so A<B first becomes A&lt;B, and
  // the added ASCII passes through the conversion with the rest.
  std::string escaped;
  for (const char c : cp437) {
    switch (c) {
      case '&':
        escaped += "&amp;";
        break;
      case '<':
        escaped += "&lt;";
        break;
      case '>':
        escaped += "&gt;";
        break;
      case '"':
        escaped += "&quot;";
        break;
      case '\'':
        escaped += "&#39;";
        break;
      default:
        // The cast matters where char is signed: CP437 bytes from 0x80 up would be negative there
        // and be dropped as control bytes. A CR is dropped, so CR LF line ends come out as LF.
        if (c == '\n' || static_cast<unsigned char>(c) >= 0x20) {
          if (c != '\x7f') escaped.push_back(c);
        }
    }
  }
  return DoorToUtf8(escaped);
}

// Title and style go in as they are, so a caller must pass text from outside, such as the board's
// name, through HtmlText first. The result ends after the head; the caller writes the body.
std::string PageHead(std::string_view title, std::string_view style) {
  return "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
         "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>" +
         std::string(title) + "</title>\n" + std::string(style) + "</head>\n";
}

}  // namespace

std::string TerminalPageHtml(const ServerConfig& config) {
  std::string reach;
  if (config.telnet.enabled) {
    reach += "by telnet: <code>telnet <span class=\"host\">this server</span> " +
             std::to_string(config.telnet.port) + "</code>";
  }
  if (config.ssh.enabled) {
    // The separator is added only when the telnet part was written, so SSH alone does not begin
    // with a dot.
    if (!reach.empty()) reach += " &middot; ";
    reach += "by SSH: <code>ssh -p " + std::to_string(config.ssh.port) +
             " -l &quot;your name&quot; <span class=\"host\">this server</span></code> "
             "(your player's name and password; <code>-l new</code> to register)";
  }
  reach =
      reach.empty() ? "Play here, in the browser." : "Play here, in the browser, or " + reach + ".";
  return PageHead("Brawlton at " + HtmlText(config.bbs_name),
                  "<link rel=\"stylesheet\" href=\"/xterm.css\">\n"
                  "<link rel=\"stylesheet\" href=\"/page.css\">\n") +
         "<body>\n<main id=\"terminal\" aria-label=\"The game's terminal\"></main>\n"
         "<p id=\"reach\">" +
         reach +
         " <a href=\"/top\">The top ten</a>.</p>\n"
         "<script src=\"/xterm.js\"></script>\n<script src=\"/page.js\"></script>\n"
         "</body>\n</html>\n";
}

std::string TopTenHtml(std::string_view bbs_name, std::string_view list_cp437) {
  // An empty list also stands for a missing file, because TopTenPageHtml passes on whatever it
  // could read.
  const std::string body =
      list_cp437.empty() ? "No match has been won here yet." : HtmlText(list_cp437);
  return PageHead("Brawlton top ten at " + HtmlText(bbs_name),
                  "<link rel=\"stylesheet\" href=\"/page.css\">\n") +
         "<body class=\"top\">\n<h1>Brawlton top ten at " + HtmlText(bbs_name) + "</h1>\n<pre>" +
         body + "</pre>\n<p><a href=\"/\">Play</a></p>\n</body>\n</html>\n";
}

std::string TopTenPageHtml(const ServerConfig& config) {
  std::ifstream in(config.game_folder / kTopTenFile, std::ios::binary);
  std::string list(kMostListSize, '\0');
  in.read(list.data(), static_cast<std::streamsize>(list.size()));
  // A file shorter than the buffer makes the read fail at its end, but gcount still gives the
  // bytes that came; for a file that did not open it is 0, which leaves the list empty.
  list.resize(static_cast<std::size_t>(in.gcount()));
  return TopTenHtml(config.bbs_name, list);
}

}  // namespace server
