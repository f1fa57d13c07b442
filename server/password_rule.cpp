// The password rule.
#include "server/password_rule.h"

#include <algorithm>

namespace server {

std::string PasswordProblem(std::string_view password) {
  const bool plain = std::all_of(password.begin(), password.end(), [](char c) {
    return static_cast<unsigned char>(c) >= 0x20 && static_cast<unsigned char>(c) <= 0x7E;
  });
  // Tested before the lengths: once the text is plain ASCII, size() counts characters as well as
  // bytes. An empty password passes here, since all_of holds for no characters, and fails the
  // minimum.
  if (!plain) {
    return "A password takes plain ASCII only: letters, digits, blanks and signs, no accents.";
  }
  if (password.size() < kMinPasswordLength) return "A password needs at least 6 characters.";
  if (password.size() > kMaxPasswordLength) return "A password has at most 64 characters.";
  return "";
}

}  // namespace server
