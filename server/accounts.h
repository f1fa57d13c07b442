// The direct players' accounts: a SQLite database "accounts.db" in the data folder (WAL mode,
// so `--who` and a backup can read while the server writes), created on first open. A
// password is kept only as its Argon2id hash (libsodium's crypto_pwhash_str, the
// "interactive" limits: 2 passes over 64 MiB), never in the clear and never logged.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "server/charset.h"

struct sqlite3;

namespace server {

struct Account {
  long long id = 0;
  std::string name;  // as the player chose it
  Charset charset = Charset::kCp437;
};

// An Argon2id hash of `password`; empty when the system could not spare the memory.
std::string HashPassword(std::string_view password);
bool PasswordMatches(std::string_view stored_hash, std::string_view password);

class AccountStore {
 public:
  // Opens (creating when missing) the database; throws std::runtime_error when it cannot.
  explicit AccountStore(const std::filesystem::path& file);
  ~AccountStore();
  AccountStore(const AccountStore&) = delete;
  AccountStore& operator=(const AccountStore&) = delete;

  bool NameTaken(std::string_view name);
  // The new account; nullopt when the name was taken meanwhile, the password breaks the
  // password rule or the hash failed.
  std::optional<Account> Register(std::string_view name, std::string_view password,
                                  Charset charset);
  // The account when the name exists and the password, within the password rule, matches.
  std::optional<Account> Login(std::string_view name, std::string_view password);

 private:
  sqlite3* db_ = nullptr;
};

}  // namespace server
