// The one rule of a player's password, the same on every listener: printable ASCII (letters,
// digits, blanks and signs, 0x20 to 0x7E), 6 to 64 characters. A password is never cut or
// changed to fit: at registration one outside the rule is refused with the reason, and at a
// login one outside it cannot match any account, so it fails before any hash is checked.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace server {

inline constexpr std::size_t kMaxPasswordLength = 64;
inline constexpr std::size_t kMinPasswordLength = 6;

// Why `password` cannot be a password, for the player; empty when it can.
std::string PasswordProblem(std::string_view password);

}  // namespace server
