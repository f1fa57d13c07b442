// The account database and the password hashes.
#include "server/accounts.h"

#include <sodium.h>
#include <sqlite3.h>

#include <stdexcept>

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

}  // namespace

std::string HashPassword(std::string_view password) {
  if (sodium_init() < 0) return "";
  char hash[crypto_pwhash_STRBYTES];
  if (crypto_pwhash_str(hash, password.data(), password.size(),
                        crypto_pwhash_OPSLIMIT_INTERACTIVE,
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
  if (sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                      nullptr) != SQLITE_OK) {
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
  if (hash.empty()) return std::nullopt;
  Statement insert(db_,
                   "INSERT INTO accounts (name, name_key, password_hash, charset) "
                   "VALUES (?1, ?2, ?3, ?4)");
  insert.Bind(1, name);
  insert.Bind(2, NameKey(name));
  insert.Bind(3, hash);
  insert.Bind(4, static_cast<long long>(charset));
  if (insert.Step() != SQLITE_DONE) return std::nullopt;
  return Account{sqlite3_last_insert_rowid(db_), std::string(name), charset};
}

std::optional<Account> AccountStore::Login(std::string_view name, std::string_view password) {
  Statement query(db_,
                  "SELECT id, name, password_hash, charset FROM accounts WHERE name_key = ?1");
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
  return Account{query.Int(0), query.Text(1),
                 query.Int(3) == 1 ? Charset::kUtf8 : Charset::kCp437};
}

}  // namespace server
