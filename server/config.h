// The server's configuration: a text file of "key = value" lines ('#' starts a comment), read
// at start and again on SIGHUP. Every key has a built-in default, so the server also starts
// with no file at all: telnet on the loopback, the game and data folders under the current
// directory. ParseServerConfig is pure (text in, settings or the first error out), so the
// rules are tested and fuzzed without a file.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace server {

struct ListenAddress {
  bool enabled = false;
  std::string host;
  int port = 0;
  bool operator==(const ListenAddress&) const = default;
};

struct ServerConfig {
  ListenAddress telnet{true, "127.0.0.1", 2323};
  ListenAddress ssh{false, "127.0.0.1", 2222};
  ListenAddress rlogin{false, "127.0.0.1", 5513};
  // The web terminal: its page, its WebSocket and the top ten over HTTP.
  ListenAddress web{false, "127.0.0.1", 8080};
  // Origins besides the page's own whose pages may open the game's WebSocket
  // ("https://board.example").
  std::vector<std::string> web_origins;
  // Proxies in front of the web listener (exact IPv4 or IPv6 texts): for a connection from one
  // of them, the player's address is the one it gives in Forwarded or X-Forwarded-For.
  std::vector<std::string> trusted_proxies;
  // Addresses a linked board may call from over rlogin (exact IPv4 or IPv6 texts).
  std::vector<std::string> rlogin_allow;
  // Where the door runs (the shared roster and top-ten files), where the server keeps its own
  // files (accounts, host key) and where each node's folder is (its drop file, its lock).
  // The node folders and the game folder are what a door can reach, so neither may hold the
  // data folder. Relative paths count from the current directory at start.
  std::filesystem::path game_folder = "brawlton-game";
  std::filesystem::path data_folder = "brawlton-data";
  std::filesystem::path node_folder;  // empty: "nodes" beside the data folder
  // The door program; empty: the brawlton beside this program.
  std::filesystem::path door_program;
  // Where the bundled help file comes from on first start; empty: the installed one.
  std::filesystem::path bundled_data;
  std::string bbs_name = "Brawlton Server";
  std::string sysop_first = "The";
  std::string sysop_last = "Sysop";
  int nodes = 8;           // the most calls at once
  int time_limit = 60;     // minutes a call may last
  int login_seconds = 60;  // a login that takes longer is dropped
  int max_logins = 256;    // connections still at the login at once
  // From any one address: connections at the login at once (telnet, SSH, rlogin and web
  // requests not yet answered; never more than half of max_logins), calls at once, and new
  // accounts an hour.
  int max_logins_per_address = 8;
  int max_calls_per_address = 4;
  int registrations_per_hour = 5;
  // Threads that check passwords at once (each check holds 64 MiB while it runs); 0: the
  // cores the server may run on, at most four. The checks waiting for a thread are at most
  // max_logins, one for each connection at the login.
  int password_threads = 0;
  // Seconds between two pings to a web player's page (0: none), so that a proxy in front of
  // the server does not close a call that is quiet while its caller reads.
  int web_ping_seconds = 30;
  bool operator==(const ServerConfig&) const = default;
};

struct ConfigResult {
  std::optional<ServerConfig> config;
  std::string error;  // "line N: ..." when config is empty
};

ConfigResult ParseServerConfig(std::string_view text);

// The file read and parsed; a file that cannot be read is an error too.
ConfigResult ReadServerConfig(const std::filesystem::path& path);

}  // namespace server
