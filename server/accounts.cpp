// The account database and the password hashes.
#include "server/accounts.h"

#include <sodium.h>
#include <sqlite3.h>

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "server/names.h"
#include "server/password_rule.h"

namespace server {
namespace {

// One prepared statement, finalised when it goes out of scope.
class Statement {
 public:
  Statement(sqlite3* db, const char* sql) {
    if (sqlite3_prepare_v2(db, sql, -1, &statement_, nullptr) != SQLITE_OK) {
      throw std::runtime_error(std::string("accounts: ") + sqlite3_errmsg(db));
    }
  }
  ~Statement() { sqlite3_finalize(statement_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  void Bind(int index, std::string_view text) {
    sqlite3_bind_text(statement_, index, text.data(), static_cast<int>(text.size()),
                      SQLITE_TRANSIENT);
  }
  void Bind(int index, long long value) { sqlite3_bind_int64(statement_, index, value); }
  int Step() { return sqlite3_step(statement_); }
  std::string Text(int column) {
    const unsigned char* text = sqlite3_column_text(statement_, column);
    return text != nullptr ? reinterpret_cast<const char*>(text) : "";
  }
  long long Int(int column) { return sqlite3_column_int64(statement_, column); }
  sqlite3_stmt* row() { return statement_; }

 private:
  sqlite3_stmt* statement_ = nullptr;
};

void Execute(sqlite3* db, const char* sql) {
  char* message = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
    std::string text = message != nullptr ? message : "unknown error";
    sqlite3_free(message);
    throw std::runtime_error("accounts: " + text);
  }
}

// Columns added since the first release, and their definitions.
constexpr std::pair<const char*, const char*> kLaterColumns[] = {
    {"last_login", "INTEGER NOT NULL DEFAULT 0"},
    {"calls", "INTEGER NOT NULL DEFAULT 0"},
    {"locked", "INTEGER NOT NULL DEFAULT 0"},
    // The box question's answers; NULL until asked on that way in. An older database's single
    // answer may have been given on the web page, where it meant nothing, so each way asks once.
    {"telnet_charset", "INTEGER"},
    {"ssh_charset", "INTEGER"},
};

std::optional<Charset> CharsetColumn(sqlite3_stmt* row, int column) {
  if (sqlite3_column_type(row, column) == SQLITE_NULL) return std::nullopt;
  return sqlite3_column_int(row, column) == 1 ? Charset::kUtf8 : Charset::kCp437;
}

void AddMissingColumns(sqlite3* db) {
  std::vector<std::string> present;
  Statement columns(db, "PRAGMA table_info(accounts)");
  while (columns.Step() == SQLITE_ROW) present.push_back(columns.Text(1));
  for (const auto& [name, definition] : kLaterColumns) {
    if (std::find(present.begin(), present.end(), name) != present.end()) continue;
    const std::string sql =
        std::string("ALTER TABLE accounts ADD COLUMN ") + name + " " + definition;
    Execute(db, sql.c_str());
  }
}

AccountSummary SummaryOf(Statement& row) {
  return {row.Text(0), row.Int(1), row.Int(2), row.Int(3), row.Int(4) != 0};
}

constexpr char kSummaryColumns[] = "SELECT name, created, last_login, calls, locked FROM accounts";

}  // namespace

std::string HashPassword(std::string_view password) {
  if (sodium_init() < 0) return "";
  char hash[crypto_pwhash_STRBYTES];
  if (crypto_pwhash_str(hash, password.data(), password.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                        crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0) {
    return "";
  }
  return hash;
}

bool PasswordMatches(std::string_view stored_hash, std::string_view password) {
  if (sodium_init() < 0 || stored_hash.empty() || stored_hash.size() >= crypto_pwhash_STRBYTES) {
    return false;
  }
  std::string hash(stored_hash);
  return crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size()) == 0;
}

AccountStore::AccountStore(const std::filesystem::path& file) {
  if (sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
      SQLITE_OK) {
    std::string error = db_ != nullptr ? sqlite3_errmsg(db_) : "out of memory";
    sqlite3_close(db_);
    throw std::runtime_error("accounts: " + file.string() + ": " + error);
  }
  sqlite3_busy_timeout(db_, 2000);
  try {
    Execute(db_, "PRAGMA journal_mode=WAL");
    Execute(db_,
            "CREATE TABLE IF NOT EXISTS accounts ("
            " id INTEGER PRIMARY KEY,"
            " name TEXT NOT NULL,"
            " name_key TEXT NOT NULL UNIQUE,"
            " password_hash TEXT NOT NULL,"
            " charset INTEGER NOT NULL DEFAULT 0,"
            " created INTEGER NOT NULL DEFAULT (strftime('%s','now')))");
    AddMissingColumns(db_);
  } catch (...) {
    sqlite3_close(db_);
    throw;
  }
}

AccountStore::~AccountStore() { sqlite3_close(db_); }

bool AccountStore::NameTaken(std::string_view name) {
  Statement query(db_, "SELECT 1 FROM accounts WHERE name_key = ?1");
  query.Bind(1, NameKey(name));
  return query.Step() == SQLITE_ROW;
}

std::optional<Account> AccountStore::Register(std::string_view name, std::string_view password,
                                              Charset charset) {
  if (!PasswordProblem(password).empty()) return std::nullopt;
  const std::string hash = HashPassword(password);
  if (hash.empty()) throw StorageFailure("no memory for the password's hash");
  Statement insert(db_,
                   "INSERT INTO accounts (name, name_key, password_hash, charset, calls, "
                   "last_login) VALUES (?1, ?2, ?3, ?4, 1, strftime('%s','now'))");
  insert.Bind(1, name);
  insert.Bind(2, NameKey(name));
  insert.Bind(3, hash);
  insert.Bind(4, static_cast<long long>(charset));
  if (insert.Step() != SQLITE_DONE) {
    if (sqlite3_extended_errcode(db_) == SQLITE_CONSTRAINT_UNIQUE) return std::nullopt;
    throw StorageFailure(std::string("accounts: ") + sqlite3_errmsg(db_));
  }
  return Account{sqlite3_last_insert_rowid(db_),
                 std::string(name),
                 charset,
                 false,
                 std::nullopt,
                 std::nullopt};
}

std::optional<Account> AccountStore::Login(std::string_view name, std::string_view password) {
  std::optional<Account> account;
  {
    Statement query(db_,
                    "SELECT id, name, password_hash, charset, locked, telnet_charset, ssh_charset "
                    "FROM accounts "
                    "WHERE name_key = ?1");
    query.Bind(1, NameKey(name));
    // Outside the password rule no account's password can match, whichever listener it came by.
    if (!PasswordProblem(password).empty()) return std::nullopt;
    if (query.Step() != SQLITE_ROW) {
      // As long as a real check, so the time taken does not tell which names exist.
      static const std::string unused_hash = HashPassword("unused");
      PasswordMatches(unused_hash, password);
      return std::nullopt;
    }
    if (!PasswordMatches(query.Text(2), password)) return std::nullopt;
    account = Account{query.Int(0),
                      query.Text(1),
                      query.Int(3) == 1 ? Charset::kUtf8 : Charset::kCp437,
                      query.Int(4) != 0,
                      CharsetColumn(query.row(), 5),
                      CharsetColumn(query.row(), 6)};
  }
  if (!account->locked) {
    Statement count(db_,
                    "UPDATE accounts SET calls = calls + 1, last_login = strftime('%s','now') "
                    "WHERE id = ?1");
    count.Bind(1, account->id);
    count.Step();
  }
  return account;
}

std::optional<Account> AccountStore::ChangePassword(std::string_view name,
                                                    std::string_view password,
                                                    std::string_view new_password) {
  std::optional<Account> account = Login(name, password);
  if (!account || account->locked || !SetPassword(name, new_password)) return std::nullopt;
  return account;
}

std::vector<AccountSummary> AccountStore::List() {
  std::vector<AccountSummary> accounts;
  Statement query(db_, (std::string(kSummaryColumns) + " ORDER BY name_key").c_str());
  while (query.Step() == SQLITE_ROW) accounts.push_back(SummaryOf(query));
  return accounts;
}

std::optional<AccountSummary> AccountStore::Find(std::string_view name) {
  Statement query(db_, (std::string(kSummaryColumns) + " WHERE name_key = ?1").c_str());
  query.Bind(1, NameKey(name));
  if (query.Step() != SQLITE_ROW) return std::nullopt;
  return SummaryOf(query);
}

bool AccountStore::SetLocked(std::string_view name, bool locked) {
  Statement update(db_, "UPDATE accounts SET locked = ?2 WHERE name_key = ?1");
  update.Bind(1, NameKey(name));
  update.Bind(2, locked ? 1LL : 0LL);
  return update.Step() == SQLITE_DONE && sqlite3_changes(db_) == 1;
}

bool AccountStore::SetPassword(std::string_view name, std::string_view password) {
  if (!PasswordProblem(password).empty()) return false;
  const std::string hash = HashPassword(password);
  if (hash.empty()) return false;
  Statement update(db_, "UPDATE accounts SET password_hash = ?2 WHERE name_key = ?1");
  update.Bind(1, NameKey(name));
  update.Bind(2, hash);
  return update.Step() == SQLITE_DONE && sqlite3_changes(db_) == 1;
}

bool AccountStore::Remove(std::string_view name) {
  Statement remove(db_, "DELETE FROM accounts WHERE name_key = ?1");
  remove.Bind(1, NameKey(name));
  return remove.Step() == SQLITE_DONE && sqlite3_changes(db_) == 1;
}

void AccountStore::RememberCharset(long long id, AskedWay way, Charset charset) {
  Statement update(db_, way == AskedWay::kTelnet
                            ? "UPDATE accounts SET telnet_charset = ?2 WHERE id = ?1"
                            : "UPDATE accounts SET ssh_charset = ?2 WHERE id = ?1");
  update.Bind(1, id);
  update.Bind(2, static_cast<long long>(charset));
  update.Step();
}

bool AccountStore::MayPlay(std::string_view name) {
  Statement query(db_, "SELECT locked FROM accounts WHERE name_key = ?1");
  query.Bind(1, NameKey(name));
  return query.Step() == SQLITE_ROW && query.Int(0) == 0;
}

long long AccountStore::ChangeCount() {
  Statement query(db_, "PRAGMA data_version");
  return query.Step() == SQLITE_ROW ? query.Int(0) : -1;
}

}  // namespace server
