// The server's set-up, listeners, signals and the status file.
#include "server/server.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "platform/file_lock.h"
#include "server/door_confinement.h"
#include "server/log.h"
#include "server/names.h"
#include "server/node_lock.h"
#include "server/rlogin_link.h"
#include "server/ssh_link.h"
#include "server/telnet_link.h"
#include "server/web_front.h"
#include "server/wording.h"
#include "text/quote.h"

namespace server {
namespace {

namespace fs = std::filesystem;

constexpr double kStopGraceSeconds = 5;
// After the doors' grace: what is still to go out to callers who do not read is given up.
constexpr double kStopLastWordSeconds = 1;
constexpr double kStatusRefreshSeconds = 5;
// How often the calls' accounts are looked at for a lock the sysop set meanwhile.
constexpr double kAccountLookSeconds = 2;
constexpr int kListenBacklog = 128;
constexpr double kListenerPauseSeconds = 0.5;
// Connections a listener takes from the kernel's queue at one wake-up of the loop.
constexpr int kMostAcceptsAWakeUp = 64;
// A caller whose network vanishes without a word (no FIN, no reset) is found out within about
// two minutes: a quiet connection is probed after a minute, and one that acknowledges nothing
// for two minutes, probes or the call's own screens, is ended. Without them only TCP's
// retransmissions would end it (Linux gives up after about a quarter of an hour, and only
// once something is sent).
constexpr int kKeepAliveIdleSeconds = 60;
constexpr int kKeepAliveIntervalSeconds = 15;
constexpr int kKeepAliveProbes = 4;
constexpr unsigned kUnacknowledgedMs = 120 * 1000;

void WatchForAVanishedPeer(int fd) {
  const int on = 1;
  setsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on);
  setsockopt(fd, IPPROTO_TCP, TCP_KEEPIDLE, &kKeepAliveIdleSeconds, sizeof kKeepAliveIdleSeconds);
  setsockopt(fd, IPPROTO_TCP, TCP_KEEPINTVL, &kKeepAliveIntervalSeconds,
             sizeof kKeepAliveIntervalSeconds);
  setsockopt(fd, IPPROTO_TCP, TCP_KEEPCNT, &kKeepAliveProbes, sizeof kKeepAliveProbes);
  setsockopt(fd, IPPROTO_TCP, TCP_USER_TIMEOUT, &kUnacknowledgedMs, sizeof kUnacknowledgedMs);
}
constexpr char kHelpFile[] = "PLAYER.HLP";

std::string NumericAddress(const sockaddr_storage& address, socklen_t length, bool with_port) {
  char host[NI_MAXHOST] = "";
  char port[NI_MAXSERV] = "";
  if (getnameinfo(reinterpret_cast<const sockaddr*>(&address), length, host, sizeof host, port,
                  sizeof port, NI_NUMERICHOST | NI_NUMERICSERV) != 0) {
    return "?";
  }
  std::string text = host;
  // An IPv4 caller on a listener of both families is still the IPv4 address it was.
  if (text.rfind("::ffff:", 0) == 0 && text.find('.') != std::string::npos) text.erase(0, 7);
  return with_port ? text + ":" + port : text;
}

}  // namespace

fs::path StatusFile(const ServerConfig& config) { return config.data_folder / "who.txt"; }

void CheckFolders(const ServerConfig& config) {
  const auto within = [](const fs::path& inner, const fs::path& outer) {
    const fs::path a = fs::weakly_canonical(fs::absolute(inner));
    const fs::path b = fs::weakly_canonical(fs::absolute(outer));
    const auto [stop, rest] = std::mismatch(b.begin(), b.end(), a.begin(), a.end());
    return stop == b.end();
  };
  const fs::path& data = config.data_folder;
  for (const auto& [name, reached] : {std::pair{"game_folder", config.game_folder},
                                      std::pair{"node_folder", NodesRoot(config)}}) {
    if (within(data, reached)) {
      throw std::runtime_error(std::string("the data folder ") + data.string() +
                               " may not be inside " + name + " " + reached.string() +
                               ": the doors can reach that");
    }
  }
  if (within(NodesRoot(config), data)) {
    throw std::runtime_error("node_folder " + NodesRoot(config).string() +
                             " may not be inside the data folder " + data.string());
  }
}

Server::Server(ServerConfig config, fs::path config_file)
    : config_(std::move(config)), config_file_(std::move(config_file)), nodes_(config_.nodes) {}

Server::~Server() {
  web_.reset();
  sessions_.clear();
  passwords_.reset();
  for (int fd : listeners_) close(fd);
  if (signal_fd_ >= 0) close(signal_fd_);
}

// The folders, made on first start: the data folder for the server alone, the game folder
// with the game's help file.
void Server::Prepare() {
  CheckFolders(config_);
  fs::create_directories(config_.data_folder);
  fs::permissions(config_.data_folder, fs::perms::owner_all, fs::perm_options::replace);
  fs::create_directories(NodesRoot(config_));
  fs::permissions(NodesRoot(config_), fs::perms::owner_all, fs::perm_options::replace);
  KeepCallsOfAnEarlierStart();
  fs::create_directories(config_.game_folder);
  const fs::path help = config_.game_folder / kHelpFile;
  if (!fs::exists(help)) {
    const fs::path bundled = BundledData(config_) / kHelpFile;
    std::error_code error;
    fs::copy_file(bundled, help, error);
    if (error) LogEvent("no help file copied from " + bundled.string() + ": " + error.message());
  }
  accounts_ = std::make_unique<AccountStore>(config_.data_folder / "accounts.db");
  passwords_ = std::make_unique<PasswordWorker>(
      loop_, config_.data_folder / "accounts.db",
      config_.password_threads > 0 ? config_.password_threads : PasswordWorker::DefaultThreads());
  // Each connection at the login has at most one check waiting.
  checks_ = std::make_unique<LoginChecks>(clock_, *passwords_,
                                          static_cast<std::size_t>(config_.max_logins));
  checks_->SetRegistrationsPerHour(config_.registrations_per_hour);
  door_program_ = DoorProgram(config_);
  if (access(door_program_.c_str(), X_OK) != 0) {
    throw std::runtime_error("the door program " + door_program_.string() + " cannot be run");
  }
  if (const int abi = LandlockAbi(); abi > 0) {
    LogEvent("doors are confined to the game folder and their node's folder (Landlock ABI " +
             std::to_string(abi) + ")");
  } else {
    LogEvent(
        "doors are not confined: this kernel has no Landlock, so a door reaches "
        "whatever the server's user can");
  }
}

void Server::Listen(const std::string& protocol, const ListenAddress& address, Accepted accepted) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
  addrinfo* found = nullptr;
  const std::string port = std::to_string(address.port);
  if (const int error = getaddrinfo(address.host.c_str(), port.c_str(), &hints, &found);
      error != 0) {
    throw std::runtime_error(protocol + ": " + address.host + ": " + gai_strerror(error));
  }
  const int fd = socket(found->ai_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  const int on = 1;
  if (fd < 0 || setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0 ||
      bind(fd, found->ai_addr, found->ai_addrlen) != 0 || listen(fd, kListenBacklog) != 0) {
    const std::string error = std::strerror(errno);
    freeaddrinfo(found);
    if (fd >= 0) close(fd);
    throw std::runtime_error(protocol + " on " + address.host + ":" + port + ": " + error);
  }
  freeaddrinfo(found);
  sockaddr_storage bound{};
  socklen_t length = sizeof bound;
  getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &length);
  LogEvent("listening for " + protocol + " on " + NumericAddress(bound, length, true));
  listeners_.push_back(fd);
  loop_.Watch(fd, POLLIN, [this, fd, protocol, accepted](short) {
    // The rest of the loop is served between batches: a flood of connections does not hold
    // up the callers already in (the listener is ready again at once for the rest).
    for (int taken = 0; taken < kMostAcceptsAWakeUp; ++taken) {
      sockaddr_storage peer{};
      socklen_t peer_length = sizeof peer;
      const int connection = accept4(fd, reinterpret_cast<sockaddr*>(&peer), &peer_length,
                                     SOCK_NONBLOCK | SOCK_CLOEXEC);
      if (connection < 0) {
        if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
          PauseListener(fd, protocol);
        }
        return;
      }
      if (out_of_descriptors_) {
        out_of_descriptors_ = false;
        LogEvent("accepting connections again");
      }
      // A key's echo goes out at once, not held back to fill a segment (the door's socket
      // keeps this too when it is handed over).
      const int no_delay = 1;
      setsockopt(connection, IPPROTO_TCP, TCP_NODELAY, &no_delay, sizeof no_delay);
      WatchForAVanishedPeer(connection);  // the door's too, when it takes the socket
      accepted(connection, NumericAddress(peer, peer_length, false));
    }
  });
}

// Out of descriptors (or kernel memory), the waiting connection cannot be taken, and the
// listener would be ready again at once: it rests a moment instead, its callers waiting in
// the kernel's queue until calls end and free descriptors. Said once in the log, until a
// connection is accepted again.
void Server::PauseListener(int fd, const std::string& protocol) {
  if (!out_of_descriptors_) {
    out_of_descriptors_ = true;
    LogEvent(protocol + ": cannot accept a connection (" + std::strerror(errno) +
             "); new callers wait until descriptors are free");
  }
  loop_.SetEvents(fd, 0);
  loop_.After(kListenerPauseSeconds, [this, fd] {
    if (std::find(listeners_.begin(), listeners_.end(), fd) != listeners_.end()) {
      loop_.SetEvents(fd, POLLIN);
    }
  });
}

// The SSH user name and password against the accounts, under the login checks' rules as
// every other listener's logins.
void Server::CheckSshPassword(const std::string& user, const std::string& password,
                              const std::string& address, std::weak_ptr<void> owner,
                              std::function<void(std::optional<Account>)> done) {
  CheckRequest request;
  request.name = CleanName(user).substr(0, kMaxNameLength);
  request.password = password;
  request.address = address;
  request.protocol = "ssh";
  checks_->Submit(
      std::move(request), std::move(owner), [done = std::move(done)](CheckAnswer answer) {
        done(answer.kind == CheckAnswer::Kind::kIn ? std::move(answer.account) : std::nullopt);
      });
}

// The calls an earlier start of the server left running (it was killed): their doors still
// hold their nodes, and they stay on the status file while they do.
void Server::KeepCallsOfAnEarlierStart() {
  std::ifstream in(StatusFile(config_), std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  for (const CallRow& row : ParseStatusFile(text.str())) {
    if (NodeHeld(config_, row.node)) {
      earlier_calls_.push_back(row);
      LogEvent("node " + std::to_string(row.node) + " is still held by the call of " +
               text::Quoted(row.player) + " from an earlier start");
    }
  }
}

bool Server::RoomForLogin(const std::string& address, int counted) {
  if (stopping_) return false;
  const double now = loop_.Now();
  if (at_login_.total() >= static_cast<std::size_t>(config_.max_logins)) {
    // Said once a minute at most, however fast connections come.
    if (full_logged_ == 0 || now - full_logged_ >= 60) {
      full_logged_ = now;
      LogEvent("connections refused: the login is full (" + std::to_string(at_login_.total()) +
               " at it)");
    }
    return false;
  }
  // A proxy's own connections are its players'; each is counted once its address is known.
  const auto& proxies = config_.trusted_proxies;
  if (std::find(proxies.begin(), proxies.end(), address) != proxies.end()) return true;
  const int from_address = at_login_.Of(address) + (web_ ? web_->WaitingFrom(address) : 0);
  const int share = std::min(config_.max_logins_per_address, std::max(1, config_.max_logins / 2));
  if (from_address - counted < share) return true;
  // Said once a minute an address at most, however fast its connections come.
  if (refusals_logged_.size() > 10000) refusals_logged_.clear();
  double& logged = refusals_logged_[address];
  if (logged == 0 || now - logged >= 60) {
    logged = now;
    LogEvent("connections from " + address + " refused: " + std::to_string(from_address) +
             " at the login already");
  }
  return false;
}

bool Server::RoomForCallFrom(const std::string& address) {
  int from_address = 0;
  for (const auto& [pid, session] : calls_) {
    if (session->in_call() && session->link().address() == address) ++from_address;
  }
  return from_address < config_.max_calls_per_address;
}

Session* Server::CallOf(const std::string& name) {
  for (const auto& [pid, session] : calls_) {
    if (session->in_call() && NameKey(session->player_name()) == NameKey(name)) return session;
  }
  return nullptr;
}

Session& Server::AddSession(std::unique_ptr<CallerLink> link, std::string protocol) {
  std::string address = link->address();
  auto session = std::make_unique<Session>(*this, std::move(link), std::move(protocol));
  Session& added = *session;
  at_login_.Add(address);
  sessions_.emplace(&added, Kept{std::move(session), std::move(address)});
  return added;
}

// Its door has started or it is over: its place at the login is free.
void Server::LeftLogin(Session& session) {
  const auto kept = sessions_.find(&session);
  if (kept == sessions_.end() || !kept->second.at_login) return;
  kept->second.at_login = false;
  at_login_.Remove(kept->second.address);
}

void Server::CallStarted(Session& session, pid_t pid) {
  LeftLogin(session);
  calls_[pid] = &session;
  call_started_since_look_ = true;
  WriteStatus();
  if (status_timer_ == 0) {
    status_timer_ = loop_.After(kStatusRefreshSeconds, [this] { RefreshStatus(); });
  }
}

void Server::RefreshStatus() {
  status_timer_ = 0;
  WriteStatus();
  if (!calls_.empty()) {
    status_timer_ = loop_.After(kStatusRefreshSeconds, [this] { RefreshStatus(); });
  }
}

void Server::CallEnded(Session& session) {
  calls_.erase(session.door_pid());
  hung_up_.erase(session.door_pid());
  WriteStatus();
}

// Dropped after the handler that ended it has returned; a stopping server stops with the last.
void Server::SessionOver(Session& session) {
  LeftLogin(session);
  Session* over = &session;
  loop_.After(0, [this, over] {
    sessions_.erase(over);
    if (stopping_ && sessions_.empty()) loop_.Stop();
  });
}

void Server::Reap() {
  for (;;) {
    int status = 0;
    const pid_t pid = waitpid(-1, &status, WNOHANG);
    if (pid <= 0) return;
    if (auto found = calls_.find(pid); found != calls_.end()) found->second->DoorExited(status);
  }
}

void Server::OnSignal() {
  signalfd_siginfo info{};
  while (read(signal_fd_, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
    switch (info.ssi_signo) {
      case SIGCHLD:
        Reap();
        break;
      case SIGHUP:
        Reload();
        break;
      default:
        Stop();
        break;
    }
  }
}

void Server::Stop() {
  if (stopping_) return;
  stopping_ = true;
  LogEvent(StoppingLogText(calls_.size()));
  for (int& fd : listeners_) loop_.Close(fd);
  listeners_.clear();
  std::vector<Session*> all;
  for (auto& [session, kept] : sessions_) all.push_back(session);
  for (Session* session : all) session->HangUp();
  if (sessions_.empty()) {
    loop_.Stop();
    return;
  }
  loop_.After(kStopGraceSeconds, [this] {
    for (auto& [pid, session] : calls_) kill(pid, SIGKILL);
    loop_.After(kStopLastWordSeconds, [this] { loop_.Stop(); });
  });
}

// The calls of accounts the sysop has locked or deleted since their login are hung up as a BBS
// hangs up. Linked boards' callers have no account here.
void Server::EndCallsOfLockedAccounts() {
  std::vector<Session*> ending;
  for (auto& [pid, session] : calls_) {
    if (session->protocol() == "rlogin" || !session->in_call() || hung_up_.count(pid)) continue;
    try {
      if (!accounts_->MayPlay(session->player_name())) ending.push_back(session);
    } catch (const std::exception& error) {
      LogEvent(std::string("accounts not read: ") + error.what());
      return;
    }
  }
  for (Session* session : ending) {
    hung_up_.insert(session->door_pid());
    LogEvent("call node " + std::to_string(session->node()) + " " +
             text::Quoted(session->player_name()) + " ended: the account is locked or deleted");
    session->HangUp();
  }
}

// Every call's account is read again only when something may have changed: the database, by
// another connection (the sysop's command), or the calls, by one started since the last look
// (its login may have been checked just before a lock). Otherwise a look is one question to
// the database, however many calls there are.
void Server::LookForLockedAccounts() {
  long long changes = -1;
  try {
    changes = accounts_->ChangeCount();
  } catch (const std::exception& error) {
    LogEvent(std::string("accounts not read: ") + error.what());
  }
  if (changes < 0 || changes != accounts_changes_ || call_started_since_look_) {
    call_started_since_look_ = false;
    EndCallsOfLockedAccounts();
  }
  accounts_changes_ = changes;
  loop_.After(kAccountLookSeconds, [this] { LookForLockedAccounts(); });
}

// The settings that can change while calls run; the listeners and folders stay as they were
// until the next start.
void Server::Reload() {
  EndCallsOfLockedAccounts();
  if (config_file_.empty()) return;
  ConfigResult result = ReadServerConfig(config_file_);
  if (!result.config) {
    LogEvent("configuration not re-read: " + result.error);
    return;
  }
  ServerConfig& fresh = *result.config;
  config_.rlogin_allow = fresh.rlogin_allow;
  config_.web_origins = fresh.web_origins;
  config_.trusted_proxies = fresh.trusted_proxies;
  config_.bbs_name = fresh.bbs_name;
  config_.sysop_first = fresh.sysop_first;
  config_.sysop_last = fresh.sysop_last;
  config_.nodes = fresh.nodes;
  config_.time_limit = fresh.time_limit;
  config_.login_seconds = fresh.login_seconds;
  config_.max_logins = fresh.max_logins;
  config_.max_logins_per_address = fresh.max_logins_per_address;
  config_.max_calls_per_address = fresh.max_calls_per_address;
  config_.registrations_per_hour = fresh.registrations_per_hour;
  checks_->SetRegistrationsPerHour(config_.registrations_per_hour);
  checks_->SetMostWaiting(static_cast<std::size_t>(config_.max_logins));
  nodes_.Resize(config_.nodes);
  LogEvent("configuration re-read from " + config_file_.string());
}

std::vector<CallRow> Server::WhoIsOn() const {
  // The moment of the last input, whole seconds down, stays the same from one look to the
  // next while the caller types nothing (so the status file is not rewritten for nothing).
  const double now =
      std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
  std::vector<CallRow> rows;
  for (const auto& [pid, session] : calls_) {
    rows.push_back(CallRow{session->node(), session->player_name(), session->protocol(),
                           std::chrono::system_clock::to_time_t(session->call_start()),
                           static_cast<std::time_t>(std::floor(now - session->idle_seconds()))});
  }
  rows.insert(rows.end(), earlier_calls_.begin(), earlier_calls_.end());
  return rows;
}

// Replaced whole, and only when it changed.
void Server::WriteStatus() {
  std::erase_if(earlier_calls_,
                [this](const CallRow& row) { return !NodeHeld(config_, row.node); });
  const std::string text = StatusFileText(WhoIsOn());
  if (status_written_ == text) return;
  try {
    platform::ReplaceFile(StatusFile(config_), text);
    status_written_ = text;
  } catch (const std::exception& error) {
    LogEvent(std::string("status file not written: ") + error.what());
  }
}

int Server::Run() {
  try {
    // Blocked before the password thread starts, so that it inherits the mask and every one
    // of these comes to the signalfd.
    sigset_t signals;
    sigemptyset(&signals);
    for (int number : {SIGCHLD, SIGTERM, SIGINT, SIGHUP}) sigaddset(&signals, number);
    sigprocmask(SIG_BLOCK, &signals, nullptr);
    signal(SIGPIPE, SIG_IGN);
    signal_fd_ = signalfd(-1, &signals, SFD_NONBLOCK | SFD_CLOEXEC);
    if (signal_fd_ < 0) throw std::runtime_error("signalfd: " + std::string(strerror(errno)));
    loop_.Watch(signal_fd_, POLLIN, [this](short) { OnSignal(); });
    Prepare();

    if (config_.telnet.enabled) {
      Listen("telnet", config_.telnet, [this](int fd, std::string address) {
        if (!RoomForLogin(address)) {
          close(fd);
          return;
        }
        AddSession(std::make_unique<TelnetLink>(loop_, fd, std::move(address)), "telnet")
            .Begin(true);
      });
    }
    if (config_.ssh.enabled) {
      ssh_host_key_ = std::make_unique<SshHostKey>(config_.data_folder);
      Listen("ssh", config_.ssh, [this](int fd, std::string address) {
        if (!RoomForLogin(address)) {
          close(fd);
          return;
        }
        auto link = std::make_unique<SshLink>(
            loop_, *ssh_host_key_, fd, std::move(address),
            [this](const std::string& user, const std::string& password, const std::string& from,
                   std::weak_ptr<void> owner, SshLink::Checked done) {
              CheckSshPassword(user, password, from, std::move(owner), std::move(done));
            });
        AddSession(std::move(link), "ssh").Begin(false);
      });
    }
    if (config_.rlogin.enabled) {
      Listen("rlogin", config_.rlogin, [this](int fd, std::string address) {
        const auto& allowed = config_.rlogin_allow;
        if (std::find(allowed.begin(), allowed.end(), address) == allowed.end()) {
          LogEvent("rlogin from " + address + " refused: not a listed board");
          close(fd);
          return;
        }
        if (!RoomForLogin(address)) {
          close(fd);
          return;
        }
        AddSession(std::make_unique<RloginLink>(loop_, fd, std::move(address)), "rlogin")
            .Begin(false);
      });
    }
    if (config_.web.enabled) {
      web_ = std::make_unique<WebFront>(*this);
      Listen("web", config_.web,
             [this](int fd, std::string address) { web_->Accept(fd, std::move(address)); });
    }
    WriteStatus();
    LookForLockedAccounts();
  } catch (const std::exception& error) {
    LogEvent(std::string("cannot start: ") + error.what());
    return 1;
  }
  LogEvent("started");
  loop_.Run();
  calls_.clear();
  sessions_.clear();
  WriteStatus();
  LogEvent("stopped");
  return 0;
}

}  // namespace server
