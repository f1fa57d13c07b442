// The rlogin handshake and the linked boards' user names.
#include "server/rlogin_handshake.h"

namespace server {

RloginHandshake::State RloginHandshake::Take(std::string_view bytes, std::string& rest) {
  std::size_t i = 0;
  for (; i < bytes.size() && state_ == State::kReading; ++i) {
    const char byte = bytes[i];
    if (!started_) {
      if (byte != '\0') {
        state_ = State::kRefused;
        return state_;
      }
      started_ = true;
      continue;
    }
    if (byte == '\0') {
      if (++field_ == 3) state_ = State::kDone;
      continue;
    }
    if (fields_[field_].size() >= kMostFieldBytes) {
      state_ = State::kRefused;
      return state_;
    }
    fields_[field_].push_back(byte);
  }
  if (state_ == State::kDone) rest.append(bytes.substr(i));
  return state_;
}

std::optional<LinkedCaller> ParseLinkedUser(std::string_view user) {
  if (!user.empty() && user.front() == '[') {
    const auto close = user.find(']');
    if (close == std::string_view::npos || close == 1 || close + 1 >= user.size()) {
      return std::nullopt;
    }
    return LinkedCaller{std::string(user.substr(1, close - 1)),
                        std::string(user.substr(close + 1))};
  }
  const auto slash = user.find('/');
  if (slash == std::string_view::npos || slash == 0 || slash + 1 >= user.size()) {
    return std::nullopt;
  }
  return LinkedCaller{std::string(user.substr(0, slash)), std::string(user.substr(slash + 1))};
}

std::optional<LinkedCaller> LinkedCallerOf(const RloginHandshake& handshake) {
  if (auto linked = ParseLinkedUser(handshake.server_user())) return linked;
  return ParseLinkedUser(handshake.client_user());
}

}  // namespace server
