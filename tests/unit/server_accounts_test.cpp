// The server's account rules: names as the roster keys them, uniqueness without regard to
// case, the Argon2id hash round trip (no password in the database), and the back-off of
// failed logins per address, in time passed in.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "server/accounts.h"
#include "server/backoff.h"
#include "server/names.h"
#include "server/password_worker.h"
#include "support/play_folder.h"

namespace {

using server::Backoff;

TEST(ServerNames, CleaningAndTheRules) {
  struct Case {
    std::string typed;
    std::string clean;
    bool allowed;
  };
  const Case cases[] = {
      {"  Jane Doe  ", "Jane Doe", true},
      {"Ja\x1B[31mne", "Ja[31mne", false},  // the ESC goes; the bracket left is refused
      {std::string("Bo\0b\x7F\x01\xFF\x82", 8), "Bob", true},
      {"J", "J", false},
      {std::string(25, 'x'), std::string(25, 'x'), true},
      {std::string(26, 'x'), std::string(26, 'x'), false},
      {"[TBB]Jane", "[TBB]Jane", false},  // a linked board's caller's form
      {"new", "new", false},              // the login screen's word for registering
      {"Jane@Home", "Jane@Home", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    EXPECT_EQ(server::CleanName(c.typed), c.clean);
    EXPECT_EQ(server::NameProblem(c.clean).empty(), c.allowed) << server::NameProblem(c.clean);
  }
  EXPECT_EQ(server::NameKey("Jane Doe"), server::NameKey("JANE doe"));
}

TEST(ServerNames, LinkedCallersKeepTheBoardsTagWithinTheRostersField) {
  EXPECT_EQ(server::LinkedCallerName("Jane Doe", "TBB"), "[TBB]Jane Doe");
  EXPECT_NE(server::LinkedCallerName("Jane Doe", "TBB"),
            server::LinkedCallerName("Jane Doe", "ABC"));
  // A long name is cut, never the tag: two boards' long names stay two wrestlers.
  const std::string long_one = server::LinkedCallerName(std::string(40, 'n'), "LONGBOARD");
  EXPECT_EQ(long_one, "[LONGBOAR]" + std::string(15, 'n'));
  EXPECT_EQ(long_one.size(), server::kMaxNameLength);
  EXPECT_EQ(server::LinkedCallerName("Jane\x1B[2J", "T]B\x07"), "[TB]Jane2J");
  EXPECT_EQ(server::LinkedCallerName("   ", "TBB"), "");
  EXPECT_EQ(server::LinkedCallerName("Jane", "[]"), "");
}

std::string ReadWhole(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(ServerAccounts, RegisterLoginUniquenessAndOnlyAHashStored) {
  support::PlayFolder folder;
  const auto file = folder.PathOf("accounts.db");
  {
    server::AccountStore store(file);
    const auto jane = store.Register("Jane Doe", "open sesame", server::Charset::kUtf8);
    ASSERT_TRUE(jane.has_value());
    EXPECT_TRUE(store.NameTaken("JANE DOE"));
    EXPECT_FALSE(store.Register("jane doe", "another", server::Charset::kCp437).has_value());
    EXPECT_FALSE(store.Login("Jane Doe", "open sesamE").has_value());
    EXPECT_FALSE(store.Login("Nobody", "open sesame").has_value());
    // Outside the password rule: never stored, and never a match, whatever an account holds.
    EXPECT_FALSE(store.Register("Accent Fan", "p\xC3\xA4ssw\xC3\xB6rd", server::Charset::kUtf8));
    ASSERT_TRUE(store.Register("Plain Fan", "psswrd", server::Charset::kUtf8));
    EXPECT_FALSE(store.Login("Plain Fan", "p\xC3\xA4ssw\xC3\xB6rd"));
  }
  server::AccountStore reopened(file);  // kept across a restart
  const auto again = reopened.Login("jane DOE", "open sesame");
  ASSERT_TRUE(again.has_value());
  EXPECT_EQ(again->name, "Jane Doe");
  EXPECT_EQ(again->charset, server::Charset::kUtf8);
  const std::string stored = ReadWhole(file) + ReadWhole(folder.PathOf("accounts.db-wal"));
  EXPECT_EQ(stored.find("open sesame"), std::string::npos);
  EXPECT_NE(stored.find("$argon2id$"), std::string::npos);
}

// A database of the first release (no lock, no counts) opens as it was and gains the columns:
// its player logs in and is counted; a locked account's password still matches but the login
// says so, and cannot change the password; the sysop's changes go by the login's name rule.
TEST(ServerAccounts, AnOlderDatabaseGainsTheSysopsColumnsAndTheLockHolds) {
  support::PlayFolder folder;
  const auto file = folder.PathOf("accounts.db");
  {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    const std::string hash = server::HashPassword("old secret");
    const std::string sql =
        "CREATE TABLE accounts (id INTEGER PRIMARY KEY, name TEXT NOT NULL, name_key TEXT NOT "
        "NULL UNIQUE, password_hash TEXT NOT NULL, charset INTEGER NOT NULL DEFAULT 0, created "
        "INTEGER NOT NULL DEFAULT (strftime('%s','now')));"
        "INSERT INTO accounts (name, name_key, password_hash) VALUES ('Old Timer', 'OLD TIMER', '" +
        hash + "');";
    ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
  }
  server::AccountStore store(file);
  ASSERT_EQ(store.List().size(), 1u);
  EXPECT_EQ(store.Find("old timer")->calls, 0);
  EXPECT_EQ(store.Find("old timer")->last_login, 0);
  const auto first = store.Login("OLD TIMER", "old secret");
  ASSERT_TRUE(first.has_value());
  EXPECT_EQ(store.Find("Old Timer")->calls, 1);
  // The box question is asked once on each way in, remembered apart.
  EXPECT_FALSE(first->telnet_charset.has_value());
  EXPECT_FALSE(first->ssh_charset.has_value());
  store.RememberCharset(first->id, server::AskedWay::kTelnet, server::Charset::kUtf8);
  const auto remembered = store.Login("Old Timer", "old secret");
  EXPECT_EQ(remembered->telnet_charset, server::Charset::kUtf8);
  EXPECT_FALSE(remembered->ssh_charset.has_value());
  EXPECT_EQ(store.Find("Old Timer")->calls, 2);
  EXPECT_NE(store.Find("Old Timer")->last_login, 0);
  EXPECT_TRUE(store.MayPlay("old timer"));

  EXPECT_TRUE(store.SetLocked("old TIMER", true));
  EXPECT_FALSE(store.SetLocked("Nobody", true));
  EXPECT_FALSE(store.MayPlay("Old Timer"));
  const auto locked = store.Login("Old Timer", "old secret");
  ASSERT_TRUE(locked.has_value());
  EXPECT_TRUE(locked->locked);
  EXPECT_EQ(store.Find("Old Timer")->calls, 2);  // a refused login is no call
  EXPECT_FALSE(store.ChangePassword("Old Timer", "old secret", "new secret").has_value());
  EXPECT_TRUE(store.SetLocked("Old Timer", false));

  EXPECT_FALSE(store.ChangePassword("Old Timer", "wrong", "new secret").has_value());
  ASSERT_TRUE(store.ChangePassword("old timer", "old secret", "new secret").has_value());
  EXPECT_FALSE(store.Login("Old Timer", "old secret").has_value());
  EXPECT_TRUE(store.SetPassword("OLD timer", "sysop's choice"));
  EXPECT_TRUE(store.Login("Old Timer", "sysop's choice").has_value());

  // A lock by another connection (the sysop's command) changes what the server's store sees.
  server::AccountStore sysop(file);
  const long long before = store.ChangeCount();
  EXPECT_EQ(store.ChangeCount(), before);
  EXPECT_TRUE(sysop.SetLocked("Old Timer", true));
  const long long after = store.ChangeCount();
  EXPECT_NE(after, before);
  EXPECT_EQ(store.ChangeCount(), after);
  EXPECT_FALSE(store.MayPlay("Old Timer"));

  EXPECT_TRUE(store.Remove("old timer"));
  EXPECT_FALSE(store.Remove("old timer"));
  EXPECT_FALSE(store.MayPlay("Old Timer"));
  EXPECT_TRUE(store.List().empty());
}

TEST(ServerAccounts, HashRoundTrip) {
  const std::string hash = server::HashPassword("pass word");
  ASSERT_EQ(hash.rfind("$argon2id$", 0), 0u);
  EXPECT_NE(hash, server::HashPassword("pass word"));  // salted
  EXPECT_TRUE(server::PasswordMatches(hash, "pass word"));
  EXPECT_FALSE(server::PasswordMatches(hash, "pass word "));
  EXPECT_FALSE(server::PasswordMatches("", ""));
  EXPECT_FALSE(server::PasswordMatches("not a hash", "not a hash"));
}

TEST(ServerBackoff, FreeTriesThenDoublingWaitsPerAddressForgottenWhenQuiet) {
  Backoff backoff;
  const std::string a = "192.0.2.1";
  const std::string b = "192.0.2.2";
  for (int i = 0; i < Backoff::kFreeFailures - 1; ++i) backoff.Failed(a, 100);
  EXPECT_EQ(backoff.WaitFor(a, 100), 0);
  backoff.Failed(a, 100);
  EXPECT_DOUBLE_EQ(backoff.WaitFor(a, 100), Backoff::kFirstWait);
  EXPECT_DOUBLE_EQ(backoff.WaitFor(a, 103), Backoff::kFirstWait - 3);
  EXPECT_EQ(backoff.WaitFor(a, 100 + Backoff::kFirstWait), 0);
  EXPECT_EQ(backoff.WaitFor(b, 100), 0);  // another address is not held back
  backoff.Failed(a, 200);
  EXPECT_DOUBLE_EQ(backoff.WaitFor(a, 200), 2 * Backoff::kFirstWait);
  for (int i = 0; i < 20; ++i) backoff.Failed(a, 300);
  EXPECT_DOUBLE_EQ(backoff.WaitFor(a, 300), Backoff::kLongestWait);
  EXPECT_EQ(backoff.WaitFor(a, 300 + Backoff::kForgetAfter), 0);
  backoff.Failed(b, 400);
  backoff.Failed(b, 400);
  backoff.Failed(b, 400);
  backoff.Succeeded(b);
  EXPECT_EQ(backoff.WaitFor(b, 400), 0);
}

TEST(ServerBackoff, AFloodOfAddressesIsBounded) {
  Backoff backoff;
  for (std::size_t i = 0; i < 3 * Backoff::kMostAddresses; ++i) {
    const std::string address = "a" + std::to_string(i);
    for (int j = 0; j < Backoff::kFreeFailures; ++j)
      backoff.Failed(address, static_cast<double>(i));
  }
  // The newest are still held back after the table made room.
  EXPECT_GT(backoff.WaitFor("a" + std::to_string(3 * Backoff::kMostAddresses - 1),
                            3.0 * Backoff::kMostAddresses),
            0);
}

}  // namespace

namespace {

// The password thread answers on the loop, in the order asked, and the loop goes on meanwhile:
// a timer due at once runs before the first hash (tens of milliseconds) is done.
TEST(ServerPasswordWorker, AnswersOnTheLoopInOrderWhileTheLoopGoesOn) {
  support::PlayFolder folder;
  server::SteadyClock clock;
  server::EventLoop loop(clock);
  server::PasswordWorker worker(loop, folder.PathOf("accounts.db"));
  std::vector<std::string> events;
  worker.Run(
      [](server::AccountStore& store) {
        return store.Register("Jane Doe", "open sesame", server::Charset::kCp437);
      },
      [&](std::optional<server::Account> account) {
        events.push_back(account ? "registered " + account->name : "refused");
      });
  worker.Run([](server::AccountStore& store) { return store.Login("jane doe", "open sesame"); },
             [&](std::optional<server::Account> account) {
               events.push_back(account ? "login " + account->name : "refused");
               loop.Stop();
             });
  loop.After(0, [&] { events.push_back("timer"); });
  loop.After(30, [&] { loop.Stop(); });  // a bound, should the worker never answer
  loop.Run();
  EXPECT_EQ(events, (std::vector<std::string>{"timer", "registered Jane Doe", "login Jane Doe"}));
}

}  // namespace
