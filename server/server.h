// The server: the listeners of the configuration, the sessions of the callers, the nodes and
// the doors they run, the accounts and the back-off of failed logins, all on one event loop
// (and the password hashes of the logins on one worker thread beside it).
// Signals come in through a signalfd: SIGCHLD reaps the doors, SIGTERM and SIGINT stop the
// server (no new callers; every caller told "The server is stopping; your wrestler is saved.",
// then every call hung up as a BBS hangs up; doors still running after a few seconds killed),
// SIGHUP re-reads the configuration file. The status file of the running calls is rewritten
// as calls start and end, and every few seconds while they run (for their idle times).
// Every two seconds, and on SIGHUP, the calls of accounts the sysop has locked or deleted are
// hung up.
//
// A listener is a bound socket and a function that turns an accepted connection into a
// CallerLink and starts its session; adding a protocol is adding one such pair.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "server/accounts.h"
#include "server/address_count.h"
#include "server/clock.h"
#include "server/config.h"
#include "server/event_loop.h"
#include "server/nodes.h"
#include "server/session.h"
#include "server/who.h"

namespace server {

class SshHostKey;
class WebFront;

class Server : public SessionHost {
 public:
  // `config_file` empty: the built-in defaults, and SIGHUP has nothing to re-read.
  Server(ServerConfig config, std::filesystem::path config_file);
  ~Server() override;

  // Sets up the folders and listeners, serves until stopped; the exit code.
  int Run();

  EventLoop& loop() override { return loop_; }
  const ServerConfig& config() override { return config_; }
  AccountStore& accounts() override { return *accounts_; }
  LoginChecks& checks() override { return *checks_; }
  NodeTable& nodes() override { return nodes_; }
  const std::filesystem::path& door_program() override { return door_program_; }
  void CallStarted(Session& session, pid_t pid) override;
  void CallEnded(Session& session) override;
  void SessionOver(Session& session) override;

  // A new connection of a listener: its session is started and kept.
  Session& AddSession(std::unique_ptr<CallerLink> link, std::string protocol);
  // Whether one more caller from `address` may be at the login; `counted`: connections of it
  // already among those at the login (a web request about to become a caller's line). One
  // address holds at most max_logins_per_address of the places and never more than half of
  // them, so that however fast its connections come, callers from elsewhere find room.
  bool RoomForLogin(const std::string& address, int counted = 0);
  bool RoomForCallFrom(const std::string& address) override;
  Session* CallOf(const std::string& name) override;
  // The running calls, by node.
  std::vector<CallRow> WhoIsOn() const;

 private:
  using Accepted = std::function<void(int fd, std::string address)>;
  void Listen(const std::string& protocol, const ListenAddress& address, Accepted accepted);
  void PauseListener(int fd, const std::string& protocol);
  void Prepare();
  void OnSignal();
  void Reap();
  void Stop();
  void Reload();
  void WriteStatus();
  void RefreshStatus();
  void EndCallsOfLockedAccounts();
  void LookForLockedAccounts();
  void KeepCallsOfAnEarlierStart();
  void LeftLogin(Session& session);
  void CheckSshPassword(const std::string& user, const std::string& password,
                        const std::string& address, std::weak_ptr<void> owner,
                        std::function<void(std::optional<Account>)> done);

  ServerConfig config_;
  std::filesystem::path config_file_;
  std::filesystem::path door_program_;
  SteadyClock clock_;
  EventLoop loop_{clock_};
  std::unique_ptr<AccountStore> accounts_;
  std::unique_ptr<PasswordWorker> passwords_;
  std::unique_ptr<LoginChecks> checks_;
  NodeTable nodes_;
  std::vector<int> listeners_;
  // A session and the address it is counted under while it is at the login (until its door
  // starts or it is over).
  struct Kept {
    std::unique_ptr<Session> session;
    std::string address;
    bool at_login = true;
  };
  std::map<Session*, Kept> sessions_;
  AddressCount at_login_;  // the sessions at the login
  std::map<pid_t, Session*> calls_;
  std::unordered_map<std::string, double> refusals_logged_;  // by address: when last logged
  double full_logged_ = 0;              // when a refusal of a full login was last logged
  std::set<pid_t> hung_up_;             // calls of locked accounts, hung up and ending
  std::vector<CallRow> earlier_calls_;  // calls an earlier start left running
  std::unique_ptr<SshHostKey> ssh_host_key_;
  std::unique_ptr<WebFront> web_;
  int signal_fd_ = -1;
  bool stopping_ = false;
  bool out_of_descriptors_ = false;
  std::optional<std::string> status_written_;  // the status file's text as last written
  EventLoop::TimerId status_timer_ = 0;
  // What the last look for locked accounts saw (AccountStore::ChangeCount), and whether a
  // call has started since.
  long long accounts_changes_ = -1;
  bool call_started_since_look_ = false;
};

// The status file of the running calls, which `--who` prints.
std::filesystem::path StatusFile(const ServerConfig& config);

// Refuses (std::runtime_error) folders that would put the server's secrets (the data folder)
// within a door's reach: inside the game folder or the node folder, or the node folder inside
// the data folder.
void CheckFolders(const ServerConfig& config);

}  // namespace server
