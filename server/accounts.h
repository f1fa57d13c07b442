// The direct players' accounts: a SQLite database "accounts.db" in the data folder (WAL mode,
// so `--who` and a backup can read while the server writes), created on first open. A
// password is kept only as its Argon2id hash (libsodium's crypto_pwhash_str, the
// "interactive" limits: 2 passes over 64 MiB), never in the clear and never logged.
//
// The sysop administers the accounts in the same database while the server runs (`brawlton-server
// accounts ...`): a locked account cannot log in, and the running server ends a call of a locked
// or deleted account when it next looks (every few seconds, and on SIGHUP). Columns added since
// the first release are added to an older database when it is opened.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "server/charset.h"

struct sqlite3;

namespace server {

// The ways in whose terminals' character set is asked once and remembered per account: a
// player's telnet client and SSH client may differ. (The web page decodes the game's CP437
// itself, and a linked board's caller is the board's.)
enum class AskedWay { kTelnet, kSsh };

struct Account {
  long long id = 0;
  std::string name;  // as the player chose it
  Charset charset = Charset::kCp437;
  bool locked = false;  // the password matched, but the sysop has locked the account
  // The player's answer to the box question on each way in; nothing until he has given one.
  std::optional<Charset> telnet_charset;
  std::optional<Charset> ssh_charset;
  std::optional<Charset> CharsetOn(AskedWay way) const {
    return way == AskedWay::kTelnet ? telnet_charset : ssh_charset;
  }
};

// An account as the sysop sees it. Times are seconds since 1970; 0 for never.
struct AccountSummary {
  std::string name;
  long long created = 0;
  long long last_login = 0;
  long long calls = 0;  // logins that reached the game
  bool locked = false;
};

// The account database could not keep what it was given; what() says what failed.
struct StorageFailure : std::runtime_error {
  using std::runtime_error::runtime_error;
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
  // The new account; nullopt when the name was taken meanwhile or the password breaks the
  // password rule. Throws StorageFailure when the account could not be made or kept (a full
  // disk, a database that cannot be written, no memory for the hash).
  std::optional<Account> Register(std::string_view name, std::string_view password,
                                  Charset charset);
  // The account when the name exists and the password, within the password rule, matches. A
  // login of an account that is not locked is counted (calls, last login).
  std::optional<Account> Login(std::string_view name, std::string_view password);
  // A new password for the account whose name and current password match; the account (as
  // Login gives it) when changed.
  std::optional<Account> ChangePassword(std::string_view name, std::string_view password,
                                        std::string_view new_password);

  // The sysop's side. Names are compared as the login compares them (NameKey); each change
  // returns false when no account has the name.
  std::vector<AccountSummary> List();
  std::optional<AccountSummary> Find(std::string_view name);
  bool SetLocked(std::string_view name, bool locked);
  // False also when the password breaks the password rule or the hash failed.
  bool SetPassword(std::string_view name, std::string_view password);
  bool Remove(std::string_view name);
  // Whether a call of `name` may go on: the account exists and is not locked.
  bool MayPlay(std::string_view name);
  // A number that differs from the last one this store gave once another connection (the
  // sysop's command, a password thread) has changed the database; one cheap look, however
  // many accounts there are.
  long long ChangeCount();
  // Remembers the player's answer to the box question on `way`.
  void RememberCharset(long long id, AskedWay way, Charset charset);

 private:
  sqlite3* db_ = nullptr;
};

}  // namespace server
