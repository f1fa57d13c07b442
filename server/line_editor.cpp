// The login screen's line editing.
#include "server/line_editor.h"

namespace server {
namespace {

constexpr unsigned char kBackspace = 8;
constexpr unsigned char kDelete = 127;
constexpr unsigned char kEsc = 27;

}  // namespace

void LineEditor::Begin(std::size_t max_length, bool masked) {
  max_length_ = max_length;
  masked_ = masked;
  escape_ = Escape::kNone;
  text_.clear();
}

bool LineEditor::Take(unsigned char byte, std::string& echo) {
  const bool after_cr = after_cr_;
  after_cr_ = false;
  if (escape_ == Escape::kEscape) {
    escape_ = byte == '[' || byte == 'O' ? Escape::kSequence : Escape::kNone;
    return false;
  }
  if (escape_ == Escape::kSequence) {
    if (byte >= 0x40 && byte <= 0x7E) escape_ = Escape::kNone;  // the final byte
    if (byte < 0x20 || byte > 0x7E) escape_ = Escape::kNone;    // not a sequence after all
    return false;
  }
  if (byte == kEsc) {
    escape_ = Escape::kEscape;
    return false;
  }
  if (byte == '\r') {
    after_cr_ = true;
    return true;
  }
  if (byte == '\n') return !after_cr;
  if (byte == kBackspace || byte == kDelete) {
    if (!text_.empty()) {
      text_.pop_back();
      echo += "\b \b";
    }
    return false;
  }
  const bool taken = byte >= 0x20 && (byte <= 0x7E || (masked_ && byte >= 0x80));
  if (!taken || text_.size() >= max_length_) return false;
  text_.push_back(static_cast<char>(byte));
  echo.push_back(masked_ ? '*' : static_cast<char>(byte));
  return false;
}

}  // namespace server
