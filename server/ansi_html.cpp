// The ANSI text files' colour and cursor-forward codes as HTML spans.
#include "server/ansi_html.h"

#include <algorithm>
#include <vector>

#include "server/charset.h"

namespace server {
namespace {

constexpr int kColumns = 80;
constexpr char kEscape = '\x1b';
// The PC colour of each of the eight ANSI colours (ANSI red is the PC's 4, and so on).
constexpr int kAnsiToPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};

struct Attributes {
  int foreground = 7;
  int background = 0;
  bool bold = false;
  bool operator==(const Attributes&) const = default;
};

void ApplySgr(const std::vector<int>& parameters, Attributes& attributes) {
  if (parameters.empty()) {
    attributes = {};
    return;
  }
  for (const int p : parameters) {
    if (p == 0) {
      attributes = {};
    } else if (p == 1) {
      attributes.bold = true;
    } else if (p == 22) {
      attributes.bold = false;
    } else if (p >= 30 && p <= 37) {
      attributes.foreground = kAnsiToPc[p - 30];
    } else if (p == 39) {
      attributes.foreground = 7;
    } else if (p >= 40 && p <= 47) {
      attributes.background = kAnsiToPc[p - 40];
    } else if (p == 49) {
      attributes.background = 0;
    }
  }
}

void AppendEscaped(char c, std::string& out) {
  switch (c) {
    case '&':
      out += "&amp;";
      break;
    case '<':
      out += "&lt;";
      break;
    case '>':
      out += "&gt;";
      break;
    case '"':
      out += "&quot;";
      break;
    case '\'':
      out += "&#39;";
      break;
    default:
      out += DoorToUtf8(std::string_view(&c, 1));
  }
}

class Renderer {
 public:
  explicit Renderer(bool coloured) : coloured_(coloured) {}

  std::string Run(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
      const char c = text[i];
      if (c == kEscape) {
        i = Escape(text, i);
      } else {
        Character(c);
        ++i;
      }
    }
    Close();
    return std::move(out_);
  }

 private:
  // ESC and what follows it; returns the index after the sequence. A control sequence
  // (ESC [, parameters, a final byte) is taken whole, another escape (ESC and one byte from
  // '@' to '_') as its two bytes; an ESC before anything else goes alone.
  std::size_t Escape(std::string_view text, std::size_t at) {
    if (at + 1 >= text.size()) return at + 1;
    if (text[at + 1] != '[') {
      const auto next = static_cast<unsigned char>(text[at + 1]);
      return next >= 0x40 && next <= 0x5f ? at + 2 : at + 1;
    }
    std::size_t i = at + 2;
    std::vector<int> parameters;
    bool numeric = true;  // digits and ';' only: the only form of the codes we act on
    long long current = -1;
    for (; i < text.size(); ++i) {
      const auto b = static_cast<unsigned char>(text[i]);
      if (b >= '0' && b <= '9') {
        current = std::min<long long>((current < 0 ? 0 : current) * 10 + (b - '0'), 1 << 20);
      } else if (b == ';') {
        parameters.push_back(current < 0 ? 0 : static_cast<int>(current));
        current = -1;
      } else if (b >= 0x20 && b <= 0x3f) {
        numeric = false;  // a private or intermediate byte
      } else {
        break;
      }
    }
    if (i >= text.size()) return i;  // cut short at the end of the file
    const auto final_byte = static_cast<unsigned char>(text[i]);
    if (final_byte < 0x40 || final_byte > 0x7e) return i;  // broken off by a control byte
    if (current >= 0 || !parameters.empty()) {
      parameters.push_back(current < 0 ? 0 : static_cast<int>(current));
    }
    if (!coloured_) return i + 1;
    if (numeric && final_byte == 'm') {
      ApplySgr(parameters, pending_);
    } else if (numeric && final_byte == 'C') {
      const int wanted = parameters.empty() || parameters[0] == 0 ? 1 : parameters[0];
      const int room = std::max(0, kColumns - 1 - column_);
      for (int n = std::min(wanted, room); n > 0; --n) Character(' ');
    }
    return i + 1;
  }

  void Character(char c) {
    const auto b = static_cast<unsigned char>(c);
    if (c == '\n') {
      Close();  // a line's colours end with it, as the pages show them
      out_.push_back('\n');
      column_ = 0;
      return;
    }
    if (b < 0x20 || b == 0x7f) return;
    if (!(pending_ == shown_)) Open();
    AppendEscaped(c, out_);
    ++column_;
  }

  void Open() {
    Close();
    shown_ = pending_;
    if (shown_ == Attributes{}) return;
    const int foreground = shown_.foreground + (shown_.bold ? 8 : 0);
    out_ += "<span class=\"f" + std::to_string(foreground) + " b" +
            std::to_string(shown_.background) + "\">";
    open_ = true;
  }

  void Close() {
    if (open_) out_ += "</span>";
    open_ = false;
    shown_ = {};
  }

  const bool coloured_;
  std::string out_;
  Attributes pending_;
  Attributes shown_;
  bool open_ = false;
  int column_ = 0;
};

}  // namespace

std::string HtmlText(std::string_view cp437) { return Renderer(false).Run(cp437); }

std::string AnsiToHtml(std::string_view cp437) { return Renderer(true).Run(cp437); }

}  // namespace server
