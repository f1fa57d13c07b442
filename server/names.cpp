// The rules of a player's name.
#include "server/names.h"

#include "text/ascii.h"

namespace server {
namespace {

constexpr std::size_t kMaxBoardTag = 8;

bool IsBracket(unsigned char c) { return c == '[' || c == ']'; }

std::string Printable(std::string_view text, bool brackets_allowed) {
  std::string out;
  for (unsigned char c : text) {
    if (c < 0x20 || c > 0x7E) continue;
    if (IsBracket(c) && !brackets_allowed) continue;
    out.push_back(static_cast<char>(c));
  }
  return out;
}

}  // namespace

std::string CleanName(std::string_view typed) { return text::Trim(Printable(typed, true)); }

std::string NameProblem(std::string_view name) {
  if (name.size() < kMinNameLength) return "A name needs at least 2 characters.";
  if (name.size() > kMaxNameLength) return "A name has at most 25 characters.";
  if (name.find_first_of("[]") != std::string_view::npos) {
    return "A name cannot hold square brackets.";
  }
  if (IsNewPlayerWord(name) || IsPasswordChangeWord(name) || IsCharsetWord(name)) {
    return "That name is taken.";
  }
  return "";
}

std::string NameKey(std::string_view name) { return text::UpperCase(name); }

bool IsNewPlayerWord(std::string_view name) { return text::UpperCase(name) == "NEW"; }

bool IsPasswordChangeWord(std::string_view name) { return text::UpperCase(name) == "PASSWORD"; }

bool IsCharsetWord(std::string_view name) { return text::UpperCase(name) == "CHARSET"; }

std::string LinkedCallerName(std::string_view caller, std::string_view board) {
  std::string tag = text::Trim(Printable(board, false));
  if (tag.size() > kMaxBoardTag) tag.resize(kMaxBoardTag);
  tag = text::Trim(tag);
  std::string name = text::Trim(Printable(caller, false));
  if (tag.empty() || name.empty()) return "";
  const std::size_t room = kMaxNameLength - tag.size() - 2;
  if (name.size() > room) name = text::TrimRight(name.substr(0, room));
  return "[" + tag + "]" + name;
}

}  // namespace server
