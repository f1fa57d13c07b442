// The brawlton-server program: the command line, then the server until it is stopped.
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "server/accounts_command.h"
#include "server/config.h"
#include "server/node_lock.h"
#include "server/server.h"
#include "server/who.h"

namespace {

constexpr char kHelp[] =
    "Usage: brawlton-server [--config FILE] [--who]\n"
    "       brawlton-server [--config FILE] accounts COMMAND (accounts --help lists them)\n"
    "Hosts the Brawlton door game for players over telnet, SSH, rlogin and in a web\n"
    "browser: logs players in and runs one brawlton call per player on the lowest free\n"
    "node, as a BBS does.\n"
    "\n"
    "  --config FILE  read the settings from FILE (without it: telnet on 127.0.0.1:2323,\n"
    "                 the folders brawlton-game and brawlton-data in the current directory)\n"
    "  --who          show who is on which node (the way in, since when, idle), and exit\n"
    "  accounts ...   list, show, lock, unlock, reset-password or delete players' accounts\n"
    "  --help         show this text, and exit\n"
    "  --version      show the version, and exit\n"
    "\n"
    "SIGTERM tells every caller the server is stopping, ends every call as a BBS hang-up\n"
    "does and stops; SIGHUP re-reads FILE.\n";

int Who(const server::ServerConfig& config) {
  std::ifstream in(server::StatusFile(config), std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "brawlton-server: no status file in %s (is the server running?)\n",
                 config.data_folder.c_str());
    return 1;
  }
  std::ostringstream text;
  text << in.rdbuf();
  std::vector<server::CallRow> rows = server::ParseStatusFile(text.str());
  // A row whose node no door holds is a call that ended with its server (killed).
  std::erase_if(rows,
                [&](const server::CallRow& row) { return !server::NodeHeld(config, row.node); });
  std::fputs(server::WhoListing(rows, std::time(nullptr)).c_str(), stdout);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::string config_file;
  bool who = false;
  bool administering = false;
  std::vector<std::string> accounts;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "--help" || argument == "-h") {
      std::fputs(kHelp, stdout);
      return 0;
    }
    if (argument == "--version") {
      std::printf("brawlton-server %s\n", BRAWLTON_VERSION);
      return 0;
    }
    if (argument == "accounts") {
      accounts.assign(argv + i + 1, argv + argc);
      administering = true;
      break;
    }
    if (argument == "--who") {
      who = true;
    } else if (argument == "--config" && i + 1 < argc) {
      config_file = argv[++i];
    } else {
      std::fprintf(stderr, "brawlton-server: unknown argument %s\n%s", argv[i], kHelp);
      return 2;
    }
  }
  server::ServerConfig config;
  if (!config_file.empty()) {
    server::ConfigResult result = server::ReadServerConfig(config_file);
    if (!result.config) {
      std::fprintf(stderr, "brawlton-server: %s\n", result.error.c_str());
      return 2;
    }
    config = *result.config;
  }
  if (who) return Who(config);
  if (administering)
    return server::RunAccountsCommand(config, accounts, std::cin, std::cout, std::cerr);
  server::Server running(config, config_file);
  return running.Run();
}
