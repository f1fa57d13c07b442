// SSH callers through libssh, on the event loop.
#include "server/ssh_link.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <utility>

#include "server/names.h"

namespace server {
namespace {

constexpr int kMostPasswordTries = 3;
// The most the loop waits for a call's last screen to leave; a caller still at the key
// exchange or the password gets no wait at all, so a crowd of silent ones never holds it up.
constexpr int kFlushOnCloseMs = 200;
constexpr char kHostKeyFile[] = "ssh_host_ed25519_key";

// libssh marks this accessor as replaced by its password callback, but the callback must
// answer before it returns; a message is the way to answer once the check is done.
std::string MessagePassword(ssh_message message) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  const char* password = ssh_message_auth_password(message);
#pragma GCC diagnostic pop
  return password != nullptr ? password : "";
}

std::string AuthUser(ssh_message message) {
  const char* user = ssh_message_auth_user(message);
  return user != nullptr ? user : "";
}

}  // namespace

SshHostKey::SshHostKey(const std::filesystem::path& data_folder) {
  const std::filesystem::path file = data_folder / kHostKeyFile;
  if (!std::filesystem::exists(file)) {
    ssh_key key = nullptr;
    if (ssh_pki_generate(SSH_KEYTYPE_ED25519, 0, &key) != SSH_OK) {
      throw std::runtime_error("ssh: cannot make a host key");
    }
    const mode_t old_mask = umask(077);
    const int written = ssh_pki_export_privkey_file(key, nullptr, nullptr, nullptr, file.c_str());
    umask(old_mask);
    ssh_key_free(key);
    if (written != SSH_OK) throw std::runtime_error("ssh: cannot write " + file.string());
  }
  chmod(file.c_str(), 0600);
  bind_ = ssh_bind_new();
  if (bind_ == nullptr ||
      ssh_bind_options_set(bind_, SSH_BIND_OPTIONS_HOSTKEY, file.c_str()) != SSH_OK) {
    throw std::runtime_error("ssh: cannot load the host key " + file.string());
  }
}

SshHostKey::~SshHostKey() {
  if (bind_ != nullptr) ssh_bind_free(bind_);
}

SshLink::SshLink(EventLoop& loop, const SshHostKey& host_key, int fd, std::string address,
                 CheckPassword check_password)
    : CallerLink(std::move(address)),
      loop_(loop),
      fd_(fd),
      host_key_(host_key),
      check_password_(std::move(check_password)) {}

// libssh gets a copy of the socket of its own and closes it when it sees the end; the loop
// watches this one, whose number no other descriptor can take while the link lives.
void SshLink::Start() {
  if (started_) return;
  started_ = true;
  session_ = ssh_new();
  const int libssh_fd = fcntl(fd_, F_DUPFD_CLOEXEC, 0);
  if (session_ == nullptr || libssh_fd < 0 ||
      ssh_bind_accept_fd(host_key_.bind(), session_, libssh_fd) != SSH_OK) {
    if (libssh_fd >= 0 && session_ == nullptr) close(libssh_fd);
    Ended();
    return;
  }
  ssh_set_blocking(session_, 0);
  ssh_set_auth_methods(session_, SSH_AUTH_METHOD_PASSWORD);
  loop_.Watch(fd_, 0, [this](short) { Pump(); });
  UpdateWatch();
}

// libssh's objects are freed once, in the order its documentation gives: the session out of
// its event, the channel, then the session, told of the end first (its disconnect message
// goes to a client still there).
SshLink::~SshLink() {
  loop_.Close(fd_);
  if (event_ != nullptr) {
    ssh_event_remove_session(event_, session_);
    ssh_event_free(event_);
  }
  if (password_message_ != nullptr) ssh_message_free(password_message_);
  if (channel_ != nullptr) ssh_channel_free(channel_);
  if (session_ != nullptr) {
    ssh_disconnect(session_);
    ssh_free(session_);  // closes the socket
  }
}

void SshLink::UpdateWatch() {
  if (stage_ == Stage::kEnded) return;
  // While a password is checked, the client's next requests wait in the socket.
  short events = password_message_ == nullptr ? POLLIN : 0;
  if (ssh_get_poll_flags(session_) & SSH_WRITE_PENDING) events |= POLLOUT;
  loop_.SetEvents(fd_, events);
}

void SshLink::Pump() {
  if (stage_ == Stage::kKeyExchange) {
    in_libssh_ = true;
    const int done = ssh_handle_key_exchange(session_);
    in_libssh_ = false;
    if (done == SSH_AGAIN) {
      UpdateWatch();
      return;
    }
    if (done != SSH_OK) {
      Ended();
      return;
    }
    stage_ = Stage::kRunning;
    event_ = ssh_event_new();
    ssh_event_add_session(event_, session_);
  }
  // A second round when what the first sent leaves libssh waiting to hear that the socket is
  // writable (see SettleLater).
  for (int round = 0; round < 2 && stage_ == Stage::kRunning; ++round) {
    in_libssh_ = true;
    const int polled = ssh_event_dopoll(event_, 0);
    in_libssh_ = false;
    if (polled == SSH_ERROR || (ssh_get_status(session_) & (SSH_CLOSED | SSH_CLOSED_ERROR)) != 0) {
      Ended();
      return;
    }
    TakeLoginMessages();
    if (stage_ != Stage::kRunning) return;
    Flush();
    if ((ssh_get_poll_flags(session_) & SSH_WRITE_PENDING) == 0) break;
  }
  if (stage_ == Stage::kRunning) UpdateWatch();
}

void SshLink::Send(std::string_view bytes) {
  if (stage_ == Stage::kEnded) return;
  outgoing_.append(bytes);
  Flush();
  if (stage_ == Stage::kRunning) SettleLater();
}

// After every write, even one that went out whole, libssh waits to hear from a poll that the
// socket is writable again before it writes more. Asked of the loop, that would be a watch
// changed twice and one more wake-up for every key's echo; instead libssh polls once at the
// end of this wake-up (Pump, which also takes what came in meanwhile), where the socket is
// almost always writable, and the loop is asked only when it is not.
void SshLink::SettleLater() {
  if ((ssh_get_poll_flags(session_) & SSH_WRITE_PENDING) == 0) {
    UpdateWatch();
    return;
  }
  if (pump_due_) return;
  pump_due_ = true;
  Later([this] {
    pump_due_ = false;
    Pump();
  });
}

void SshLink::Flush() {
  while (!outgoing_.empty() && channel_ != nullptr && ssh_channel_is_open(channel_)) {
    const auto room = static_cast<uint32_t>(
        std::min<std::size_t>(outgoing_.size(), ssh_channel_window_size(channel_)));
    if (room == 0) break;  // the client's window opens again with a packet of its own
    const int sent = ssh_channel_write(channel_, outgoing_.data(), room);
    if (sent == SSH_ERROR) {
      Ended();
      return;
    }
    if (sent <= 0) break;
    outgoing_.erase(0, static_cast<std::size_t>(sent));
  }
  if (outgoing_.empty()) {
    if (closing_) {
      Close(true);
    } else if (on_drained) {
      on_drained();
    }
  }
}

// The call's channel is closed here; the session itself goes with the link, so that nothing
// libssh owns is freed twice (its disconnect frees the channels too).
void SshLink::Close(bool now) {
  if (stage_ == Stage::kEnded) return;
  closing_ = true;
  // Inside libssh's own handling of a packet the channel is not touched; the close comes
  // once it has returned.
  if (in_libssh_) {
    Later([this, now] { Close(now); });
    return;
  }
  // Flush() comes back once the call's last screen has left; before the call there is no
  // screen to send it to.
  if (!now && !outgoing_.empty() && stage_ == Stage::kRunning && channel_ != nullptr) return;
  if (channel_ != nullptr && ssh_channel_is_open(channel_)) {
    ssh_channel_request_send_exit_status(channel_, 0);
    ssh_channel_send_eof(channel_);
    ssh_channel_close(channel_);
    ssh_blocking_flush(session_, kFlushOnCloseMs);
  }
  Ended();
}

void SshLink::Ended() {
  if (stage_ == Stage::kEnded && fd_ < 0) return;
  stage_ = Stage::kEnded;
  loop_.Close(fd_);
  outgoing_.clear();
  if (on_closed) on_closed();
}

void SshLink::Later(std::function<void()> step) {
  loop_.After(0, [alive = std::weak_ptr<int>(alive_), step = std::move(step)] {
    if (!alive.expired()) step();
  });
}

// The login's requests in order: each password is checked before the next request is taken;
// "new" is let in at its first request, whatever the method; the rest get libssh's usual
// answers (the service is granted, other methods are refused).
void SshLink::TakeLoginMessages() {
  while (!account_ && !to_login_screen_ && password_message_ == nullptr &&
         stage_ == Stage::kRunning) {
    ssh_message message = ssh_message_get(session_);
    if (message == nullptr) return;
    if (ssh_message_type(message) == SSH_REQUEST_AUTH &&
        (IsNewPlayerWord(AuthUser(message)) || IsCharsetWord(AuthUser(message)))) {
      to_login_screen_ = true;
      choose_charset_ = IsCharsetWord(AuthUser(message));
      LoggedIn();
      ssh_message_auth_reply_success(message, 0);
      ssh_message_free(message);
      return;
    }
    if (ssh_message_type(message) != SSH_REQUEST_AUTH ||
        ssh_message_subtype(message) != SSH_AUTH_METHOD_PASSWORD) {
      ssh_message_reply_default(message);
      ssh_message_free(message);
      continue;
    }
    password_message_ = message;
    check_password_(AuthUser(message), MessagePassword(message), address_, alive_,
                    [this, alive = std::weak_ptr<int>(alive_)](std::optional<Account> account) {
                      if (!alive.expired()) PasswordChecked(std::move(account));
                    });
  }
}

void SshLink::PasswordChecked(std::optional<Account> account) {
  ssh_message message = std::exchange(password_message_, nullptr);
  if (stage_ != Stage::kRunning) {  // closed meanwhile
    ssh_message_free(message);
    return;
  }
  if (account) {
    account_ = std::move(account);
    LoggedIn();
    ssh_message_auth_reply_success(message, 0);
  } else {
    ssh_message_reply_default(message);
  }
  ssh_message_free(message);
  if (!account_ && ++failures_ >= kMostPasswordTries) {
    Close(true);
    return;
  }
  Later([this] { Pump(); });  // the requests that waited
}

// From here on libssh hands the call's requests to the callbacks.
void SshLink::LoggedIn() {
  server_callbacks_.userdata = this;
  server_callbacks_.channel_open_request_session_function = &SshLink::OnChannelOpen;
  ssh_callbacks_init(&server_callbacks_);
  ssh_set_server_callbacks(session_, &server_callbacks_);
}

ssh_channel SshLink::OnChannelOpen(ssh_session session, void* self) {
  auto* link = static_cast<SshLink*>(self);
  if ((!link->account_ && !link->to_login_screen_) || link->channel_ != nullptr) return nullptr;
  link->channel_ = ssh_channel_new(session);
  link->channel_callbacks_.userdata = link;
  link->channel_callbacks_.channel_data_function = &SshLink::OnData;
  link->channel_callbacks_.channel_eof_function = &SshLink::OnChannelGone;
  link->channel_callbacks_.channel_close_function = &SshLink::OnChannelGone;
  link->channel_callbacks_.channel_pty_request_function = &SshLink::OnPtyRequest;
  link->channel_callbacks_.channel_shell_request_function = &SshLink::OnShellRequest;
  ssh_callbacks_init(&link->channel_callbacks_);
  ssh_set_channel_callbacks(link->channel_, &link->channel_callbacks_);
  return link->channel_;
}

int SshLink::OnData(ssh_session, ssh_channel, void* data, uint32_t length, int is_stderr,
                    void* self) {
  auto* link = static_cast<SshLink*>(self);
  if (is_stderr) return static_cast<int>(length);
  // Not taken while paused: libssh keeps it, and the client's window stays shut meanwhile.
  if (link->paused_) return 0;
  if (link->on_input) {
    link->on_input(std::string_view(static_cast<const char*>(data), length));
  }
  return static_cast<int>(length);
}

void SshLink::OnChannelGone(ssh_session, ssh_channel, void* self) {
  auto* link = static_cast<SshLink*>(self);
  link->Later([link] { link->Ended(); });
}

int SshLink::OnPtyRequest(ssh_session, ssh_channel, const char*, int, int height, int, int,
                          void* self) {
  auto* link = static_cast<SshLink*>(self);
  link->rows_ = std::clamp(height, 24, 25);
  return SSH_OK;
}

int SshLink::OnShellRequest(ssh_session, ssh_channel, void* self) {
  auto* link = static_cast<SshLink*>(self);
  if (link->shell_started_ || (!link->account_ && !link->to_login_screen_)) return SSH_ERROR;
  link->shell_started_ = true;
  if (!link->account_) {
    link->Later([link] {
      if (link->on_login_screen) link->on_login_screen();
    });
    return SSH_OK;
  }
  const Account account = *link->account_;
  link->Later([link, account] {
    if (link->on_identified) {
      link->on_identified(Identity{account.name, account.id + 1,
                                   account.ssh_charset.value_or(Charset::kCp437),
                                   !account.ssh_charset});
    }
  });
  return SSH_OK;
}

}  // namespace server
