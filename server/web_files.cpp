// The page's files, bundled into the program at build time: the assembler takes each file
// whole (.incbin) from the paths the build names (xterm.js and its style sheet from the
// locked npm package, the page's script, style and icon from server/web/).
#include <cstddef>
#include <string_view>

#include "server/web_page.h"

#define BRAWLTON_WEB_FILE(symbol, path)                                           \
  asm(".section .rodata\n.balign 16\n.global " #symbol "_begin\n.hidden " #symbol \
      "_begin\n" #symbol "_begin:\n.incbin \"" path "\"\n.global " #symbol        \
      "_end\n.hidden " #symbol "_end\n" #symbol "_end:\n.previous\n");            \
  extern "C" const char symbol##_begin[];                                         \
  extern "C" const char symbol##_end[];

BRAWLTON_WEB_FILE(brawlton_xterm_js, BRAWLTON_XTERM_JS)
BRAWLTON_WEB_FILE(brawlton_xterm_css, BRAWLTON_XTERM_CSS)
BRAWLTON_WEB_FILE(brawlton_page_js, BRAWLTON_PAGE_JS)
BRAWLTON_WEB_FILE(brawlton_page_css, BRAWLTON_PAGE_CSS)
BRAWLTON_WEB_FILE(brawlton_favicon, BRAWLTON_FAVICON)

namespace server {
namespace {

std::string_view Bytes(const char* begin, const char* end) {
  return std::string_view(begin, static_cast<std::size_t>(end - begin));
}

}  // namespace

std::optional<WebFile> FindWebFile(std::string_view path) {
  constexpr std::string_view kScript = "text/javascript; charset=utf-8";
  constexpr std::string_view kStyle = "text/css; charset=utf-8";
  if (path == "/xterm.js")
    return WebFile{kScript, Bytes(brawlton_xterm_js_begin, brawlton_xterm_js_end)};
  if (path == "/xterm.css")
    return WebFile{kStyle, Bytes(brawlton_xterm_css_begin, brawlton_xterm_css_end)};
  if (path == "/page.js")
    return WebFile{kScript, Bytes(brawlton_page_js_begin, brawlton_page_js_end)};
  if (path == "/page.css")
    return WebFile{kStyle, Bytes(brawlton_page_css_begin, brawlton_page_css_end)};
  // Browsers that find no icon named in a page ask for /favicon.ico: the same picture.
  if (path == "/favicon.svg" || path == "/favicon.ico")
    return WebFile{"image/svg+xml", Bytes(brawlton_favicon_begin, brawlton_favicon_end)};
  return std::nullopt;
}

}  // namespace server
