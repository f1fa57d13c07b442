// The configuration file's syntax and the range of every value.
#include "server/config.h"

#include <charconv>
#include <fstream>
#include <sstream>

#include "text/ascii.h"

namespace server {
namespace {

constexpr std::size_t kMaxTextSetting = 60;

bool ParseInt(std::string_view text, int low, int high, int& out) {
  int value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value < low || value > high) {
    return false;
  }
  out = value;
  return true;
}

// "off", "on" (the default address), "PORT", "HOST:PORT" or "[IPV6]:PORT".
bool ParseListen(std::string_view text, ListenAddress& out) {
  if (text == "off") {
    out.enabled = false;
    return true;
  }
  out.enabled = true;
  if (text == "on") return true;
  std::string_view host;
  std::string_view port = text;
  if (!text.empty() && text.front() == '[') {
    const auto close = text.find(']');
    if (close == std::string_view::npos || close + 1 >= text.size() || text[close + 1] != ':') {
      return false;
    }
    host = text.substr(1, close - 1);
    port = text.substr(close + 2);
  } else if (const auto colon = text.rfind(':'); colon != std::string_view::npos) {
    host = text.substr(0, colon);
    port = text.substr(colon + 1);
  }
  int number = 0;
  if (!ParseInt(port, 0, 65535, number)) return false;  // 0: any free port, logged
  if (!host.empty()) out.host = std::string(host);
  out.port = number;
  return !out.host.empty();
}

bool PrintableText(std::string_view text) {
  if (text.size() > kMaxTextSetting) return false;
  for (unsigned char c : text) {
    if (c < 0x20 || c == 0x7F) return false;
  }
  return true;
}

std::vector<std::string> Words(std::string_view text) {
  std::vector<std::string> words;
  std::istringstream in{std::string(text)};
  for (std::string word; in >> word;) {
    if (word.back() == ',') word.pop_back();
    if (!word.empty()) words.push_back(word);
  }
  return words;
}

// One "key = value"; false for an unknown key or a value out of range.
bool Apply(std::string_view key, const std::string& value, ServerConfig& config) {
  if (key == "telnet") return ParseListen(value, config.telnet);
  if (key == "ssh") return ParseListen(value, config.ssh);
  if (key == "rlogin") return ParseListen(value, config.rlogin);
  if (key == "web") return ParseListen(value, config.web);
  if (key == "web_origins") {
    config.web_origins = Words(value);
    return true;
  }
  if (key == "trusted_proxies") {
    config.trusted_proxies = Words(value);
    return true;
  }
  if (key == "rlogin_allow") {
    config.rlogin_allow = Words(value);
    return true;
  }
  if (key == "game_folder") return !(config.game_folder = value).empty();
  if (key == "data_folder") return !(config.data_folder = value).empty();
  if (key == "node_folder") return !(config.node_folder = value).empty();
  if (key == "door_program") return !(config.door_program = value).empty();
  if (key == "bundled_data") return !(config.bundled_data = value).empty();
  if (key == "bbs_name") return PrintableText(value) && !(config.bbs_name = value).empty();
  if (key == "sysop_name") {
    if (!PrintableText(value) || value.empty()) return false;
    const auto space = value.find(' ');
    config.sysop_first = value.substr(0, space);
    config.sysop_last = space == std::string::npos ? "" : text::Trim(value.substr(space));
    return true;
  }
  if (key == "nodes") return ParseInt(value, 1, 999, config.nodes);
  if (key == "time_limit") return ParseInt(value, 1, 1440, config.time_limit);
  if (key == "login_seconds") return ParseInt(value, 5, 600, config.login_seconds);
  if (key == "max_logins") return ParseInt(value, 1, 10000, config.max_logins);
  if (key == "max_logins_per_address") {
    return ParseInt(value, 1, 10000, config.max_logins_per_address);
  }
  if (key == "max_calls_per_address") return ParseInt(value, 1, 999, config.max_calls_per_address);
  if (key == "registrations_per_hour") {
    return ParseInt(value, 1, 10000, config.registrations_per_hour);
  }
  if (key == "password_threads") return ParseInt(value, 0, 64, config.password_threads);
  if (key == "web_ping_seconds") return ParseInt(value, 0, 3600, config.web_ping_seconds);
  return false;
}

}  // namespace

ConfigResult ParseServerConfig(std::string_view text) {
  ServerConfig config;
  int number = 0;
  while (!text.empty()) {
    ++number;
    const auto end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (const auto hash = line.find('#'); hash != std::string_view::npos) {
      line = line.substr(0, hash);
    }
    const std::string trimmed = text::Trim(line);
    if (trimmed.empty()) continue;
    const auto equals = trimmed.find('=');
    if (equals == std::string::npos) {
      return {std::nullopt, "line " + std::to_string(number) + ": expected key = value"};
    }
    const std::string key = text::Trim(trimmed.substr(0, equals));
    const std::string value = text::Trim(trimmed.substr(equals + 1));
    if (!Apply(key, value, config)) {
      return {std::nullopt, "line " + std::to_string(number) + ": bad setting of " +
                                (PrintableText(key) ? key : std::string("an unknown key"))};
    }
  }
  return {config, ""};
}

ConfigResult ReadServerConfig(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {std::nullopt, "cannot read " + path.string()};
  std::ostringstream text;
  text << in.rdbuf();
  ConfigResult result = ParseServerConfig(text.str());
  if (!result.config) result.error = path.string() + ": " + result.error;
  return result;
}

}  // namespace server
