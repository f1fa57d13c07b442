// `brawlton-server [--config FILE] accounts ...`: the sysop's administration of the players'
// accounts in the server's database, safe while the server runs (SQLite serialises the
// writes; the running server ends the call of an account locked or deleted here within a few
// seconds). Names are matched as the login matches them: cleaned, in upper case.
//
//   accounts list [--json]        name, created, last login, calls, locked
//   accounts show NAME
//   accounts lock NAME | unlock NAME
//   accounts reset-password NAME [--stdin]   a new random password, shown once; or read one
//   accounts delete NAME [--yes]  asks first; the wrestler stays for brawlton-sysop to remove
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "server/config.h"

namespace server {

// Runs the words after "accounts"; the exit code: 0 done, 1 no such account, 2 a wrong command
// line or a database that cannot be used.
int RunAccountsCommand(const ServerConfig& config, const std::vector<std::string>& words,
                       std::istream& in, std::ostream& out, std::ostream& err);

}  // namespace server
