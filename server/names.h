// Player names as the server hands them to the door: the roster keys a wrestler by the name in
// upper case, cut at 25 characters, so the server's accounts follow the same rules and two
// accounts can never share one wrestler. A direct player's name is printable ASCII, without
// the square brackets that mark a linked board's callers ("[TAG]Name"), at most 25
// characters, blanks inside kept.
#pragma once

#include <string>
#include <string_view>

namespace server {

inline constexpr std::size_t kMaxNameLength = 25;
inline constexpr std::size_t kMinNameLength = 2;

// The name with control characters and non-ASCII bytes removed and blanks trimmed at both
// ends; not cut.
std::string CleanName(std::string_view typed);

// Why `name` (already clean) cannot be a direct player's name; empty when it can.
std::string NameProblem(std::string_view name);

// What uniqueness compares: the name in upper case, as the roster compares it.
std::string NameKey(std::string_view name);

// "NEW" in any case: what a new player gives for a name at a login, so never a name itself.
bool IsNewPlayerWord(std::string_view name);
// "PASSWORD" in any case: what a player gives for a name to change his password.
bool IsPasswordChangeWord(std::string_view name);
// "CHARSET" in any case: what a player gives for a name to answer the box question again.
bool IsCharsetWord(std::string_view name);

// A linked board's caller: "[BOARD]Name", the board's tag (at most 8 characters) before the
// caller's name, which is cut so that the tag always fits in the roster's 25 characters: two
// boards' callers of one name are two wrestlers. Empty when nothing printable is left of
// either.
std::string LinkedCallerName(std::string_view caller, std::string_view board);

}  // namespace server
