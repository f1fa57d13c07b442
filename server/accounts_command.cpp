// The words of the accounts command and their answers.
#include "server/accounts_command.h"

#include <sodium.h>

#include <ctime>
#include <filesystem>
#include <iostream>
#include <optional>

#include "server/accounts.h"
#include "server/names.h"
#include "server/password_rule.h"
#include "text/json.h"
#include "text/quote.h"

namespace server {
namespace {

namespace fs = std::filesystem;

// Runs one sysop command against the account database and answers with an exit code.
// RunAccountsCommand hands the words to Run, which makes sure the database file exists, starts
// libsodium and opens an AccountStore for this one command. NameWord and Flag read the words and
// throw UsageError on a wrong one; that and a failure thrown by the store end in
// RunAccountsCommand as code 2, while an unknown account returns 1 straight from Run.
constexpr int kDone = 0;
constexpr int kNoAccount = 1;
constexpr int kFailed = 2;

// Letters and digits that cannot be taken for one another when read aloud or copied by hand.
constexpr std::string_view kPasswordLetters = "abcdefghjkmnpqrstuvwxyz23456789";
constexpr int kPasswordGroups = 3;
constexpr int kGroupLength = 4;

constexpr char kUsage[] =
    "usage: brawlton-server [--config FILE] accounts COMMAND\n"
    "  list [--json]                 every account: name, created, last login, calls, locked\n"
    "  show NAME                     one account\n"
    "  lock NAME | unlock NAME       a locked account cannot log in; its call in progress ends\n"
    "  reset-password NAME [--stdin] a new random password, shown once (--stdin: read one)\n"
    "  delete NAME [--yes]           asks first unless --yes\n";

// Not derived from std::exception, so RunAccountsCommand needs a catch of its own for it.
struct UsageError {
  std::string message;
};

// Twelve characters drawn from 31, in groups such as abcd-efgh-jkmn, give about 59 bits. Needs
// sodium_init to have run.
std::string RandomPassword() {
  std::string password;
  for (int group = 0; group < kPasswordGroups; ++group) {
    if (group > 0) password += '-';
    for (int i = 0; i < kGroupLength; ++i) {
      // randombytes_uniform favours no letter; the remainder of a 32-bit number would, as 31 does
      // not divide 2^32.
      password += kPasswordLetters[randombytes_uniform(
          static_cast<std::uint32_t>(kPasswordLetters.size()))];
    }
  }
  return password;
}

// "YYYY-MM-DD HH:MM" in local time; "never" for 0.
std::string LocalTime(long long seconds) {
  if (seconds == 0) return "never";
  const std::time_t time = static_cast<std::time_t>(seconds);
  std::tm local{};
  // The question mark stays when the time cannot be turned into a date.
  char text[32] = "?";
  if (localtime_r(&time, &local) != nullptr)
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local);
  return text;
}

// "YYYY-MM-DDTHH:MM:SSZ" as a JSON string; null for 0.
std::string JsonTime(long long seconds) {
  if (seconds == 0) return "null";
  const std::time_t time = static_cast<std::time_t>(seconds);
  std::tm utc{};
  char text[32] = "?";
  if (gmtime_r(&time, &utc) != nullptr)
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return "\"" + std::string(text) + "\"";
}

// The name the sysop typed, as the login takes a typed name.
std::string NameWord(const std::vector<std::string>& words) {
  if (words.size() < 2) throw UsageError{"accounts " + words[0] + " needs the account's name"};
  const std::string name = CleanName(words[1]);
  if (name.empty()) throw UsageError{"that name has nothing a login could type"};
  return name;
}

// The options after the name; only those in `allowed`.
bool Flag(const std::vector<std::string>& words, std::size_t first, const std::string& allowed) {
  bool given = false;
  for (std::size_t i = first; i < words.size(); ++i) {
    // An empty `allowed` means no option at all; without the second test an empty word typed after
    // the name would match it.
    if (words[i] != allowed || allowed.empty())
      throw UsageError{"unexpected " + text::Quoted(words[i])};
    given = true;
  }
  return given;
}

int NoSuchAccount(std::ostream& err, const std::string& name) {
  err << "brawlton-server: no account is named " << text::Quoted(name) << "\n";
  return kNoAccount;
}

void Table(std::ostream& out, const std::vector<AccountSummary>& accounts) {
  // Starts at the length of the heading Name; the time columns are 16 wide, the length of
  // YYYY-MM-DD HH:MM.
  std::size_t width = 4;
  for (const AccountSummary& a : accounts) width = std::max(width, a.name.size());
  auto pad = [](std::string text, std::size_t size) {
    return text + std::string(size > text.size() ? size - text.size() : 0, ' ');
  };
  out << pad("Name", width) << "  " << pad("Created", 16) << "  " << pad("Last login", 16)
      << "  Calls  Locked\n";
  for (const AccountSummary& a : accounts) {
    // Right-aligned under the five letters of Calls: 42 gets three blanks. The min keeps a count
    // of six or more digits from wrapping the unsigned subtraction.
    const std::string calls = std::to_string(a.calls);
    out << pad(a.name, width) << "  " << pad(LocalTime(a.created), 16) << "  "
        << pad(LocalTime(a.last_login), 16) << "  "
        << std::string(5 - std::min<std::size_t>(5, calls.size()), ' ') << calls << "  "
        << (a.locked ? "yes" : "no") << "\n";
  }
}

int Run(const ServerConfig& config, const std::vector<std::string>& words, std::istream& in,
        std::ostream& out, std::ostream& err) {
  // Help that was asked for goes to `out` with code 0; no command at all is a mistake, so the same
  // text goes to `err` with code 2.
  if (words.empty() || words[0] == "--help" || words[0] == "-h") {
    (words.empty() ? err : out) << kUsage;
    return words.empty() ? kFailed : kDone;
  }
  const fs::path database = config.data_folder / "accounts.db";
  std::error_code missing;
  // AccountStore creates a missing database, so without this test a wrong configuration would
  // leave an empty one behind. The error_code form answers false instead of throwing when the path
  // cannot be examined.
  if (!fs::exists(database, missing)) {
    err << "brawlton-server: no account database " << database.string()
        << " (has the server run with this configuration?)\n";
    return kFailed;
  }
  // Comes before the random letters and the password hash, which need the library. A result of 1
  // means already started, so only a negative one is a failure.
  if (sodium_init() < 0) throw std::runtime_error("libsodium cannot start");
  const std::string& command = words[0];
  if (command == "list") {
    const bool json = Flag(words, 1, "--json");
    AccountStore store(database);
    const std::vector<AccountSummary> accounts = store.List();
    if (!json) {
      Table(out, accounts);
      return kDone;
    }
    out << "[";
    for (std::size_t i = 0; i < accounts.size(); ++i) {
      const AccountSummary& a = accounts[i];
      // The separator goes before the entry, so no comma trails the last one; an empty list comes
      // out as [].
      out << (i ? ",\n " : "\n ") << "{\"name\": " << text::JsonString(a.name)
          << ", \"created\": " << JsonTime(a.created)
          << ", \"last_login\": " << JsonTime(a.last_login) << ", \"calls\": " << a.calls
          << ", \"locked\": " << (a.locked ? "true" : "false") << "}";
    }
    out << (accounts.empty() ? "]\n" : "\n]\n");
    return kDone;
  }
  const std::string name = NameWord(words);
  AccountStore store(database);
  if (command == "show") {
    Flag(words, 2, "");
    const std::optional<AccountSummary> a = store.Find(name);
    if (!a) return NoSuchAccount(err, name);
    out << "Name:        " << a->name << "\n"
        << "Created:     " << LocalTime(a->created) << "\n"
        << "Last login:  " << LocalTime(a->last_login) << "\n"
        << "Calls:       " << a->calls << "\n"
        << "Locked:      " << (a->locked ? "yes" : "no") << "\n";
    return kDone;
  }
  if (command == "lock" || command == "unlock") {
    Flag(words, 2, "");
    const bool lock = command == "lock";
    if (!store.SetLocked(name, lock)) return NoSuchAccount(err, name);
    // The name is looked up again to show it as the player chose it, not as the sysop typed it.
    out << (lock ? "Locked " : "Unlocked ") << store.Find(name)->name
        << (lock ? ": no login; a call in progress ends within a few seconds.\n" : ".\n");
    return kDone;
  }
  if (command == "reset-password") {
    const bool from_stdin = Flag(words, 2, "--stdin");
    // Looked up first, so that an unknown name ends with code 1 before any password is read.
    if (!store.Find(name)) return NoSuchAccount(err, name);
    std::string password;
    if (from_stdin) {
      std::getline(in, password);
      // getline drops only the line feed; the carriage return of a CRLF line would otherwise
      // become part of the password.
      if (!password.empty() && password.back() == '\r') password.pop_back();
      // Checked here although SetPassword applies the rule too, because its plain false could not
      // tell the sysop what is wrong.
      if (const std::string problem = PasswordProblem(password); !problem.empty()) {
        throw UsageError{problem};
      }
    } else {
      password = RandomPassword();
    }
    if (!store.SetPassword(name, password)) {
      err << "brawlton-server: the password could not be hashed (out of memory?)\n";
      return kFailed;
    }
    const std::string shown = store.Find(name)->name;
    if (from_stdin) {
      out << "The password of " << shown << " is changed.\n";
    } else {
      out << "The new password of " << shown << " (shown only now): " << password << "\n";
    }
    return kDone;
  }
  if (command == "delete") {
    const bool yes = Flag(words, 2, "--yes");
    const std::optional<AccountSummary> a = store.Find(name);
    if (!a) return NoSuchAccount(err, name);
    if (!yes) {
      out << "Delete the account " << a->name << " (" << a->calls << " calls, last login "
          << LocalTime(a->last_login) << ")? [y/N] " << std::flush;
      std::string answer;
      std::getline(in, answer);
      // Any other answer, an empty line or the end of the input keeps the account, and the code is
      // still 0.
      if (answer != "y" && answer != "Y" && answer != "yes" && answer != "YES") {
        out << "Nothing deleted.\n";
        return kDone;
      }
    }
    // The account may have gone while the question waited for its answer.
    if (!store.Remove(name)) return NoSuchAccount(err, name);
    std::error_code unknown;
    // Absolute, so the printed command does not depend on the folder it is run from. The
    // error_code form does not throw, as the deletion is already done.
    const fs::path game = fs::absolute(config.game_folder, unknown);
    out << "Deleted the account " << a->name
        << "; a call in progress ends within a few seconds. His wrestler stays in the game;\n"
        << "to remove it too, as the server's user:\n"
        << "  brawlton-sysop --dir " << text::ShellWord(game.string()) << " delete "
        << text::ShellWord(a->name) << "\n";
    return kDone;
  }
  throw UsageError{"unknown accounts command " + text::Quoted(command) + " (see accounts --help)"};
}

}  // namespace

int RunAccountsCommand(const ServerConfig& config, const std::vector<std::string>& words,
                       std::istream& in, std::ostream& out, std::ostream& err) {
  try {
    return Run(config, words, in, out, err);
  } catch (const UsageError& error) {
    err << "brawlton-server: " << error.message << "\n";
  } catch (const std::exception& error) {
    err << "brawlton-server: " << error.what() << "\n";
  }
  return kFailed;
}

}  // namespace server
