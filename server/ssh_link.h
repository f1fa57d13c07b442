// An SSH caller (libssh does the protocol and the crypto). The player logs in with the SSH
// user name and the account's password; a pty and a shell request then start the call (an
// exec request or any other channel is refused). The user "new" (any case) comes in without a
// password, to the login screen that telnet callers get, where a new player registers. The session
// is non-blocking on the server's event loop: whenever its socket is ready, libssh handles what
// came in and sends what waits; the key exchange is driven the same way.
//
// Until the player is in, the session has no server callbacks, so libssh keeps each request
// as a message for the link to answer: a password is answered once the check the link asked
// for comes back (the server checks it on its password thread), and the link reads nothing
// more from the client meanwhile. The callbacks of the call take over after the login.
//
// The host key is the data folder's "ssh_host_ed25519_key", made on first start (mode 0600);
// SshHostKey owns it and the libssh bind object that every connection is accepted through.
#pragma once

#include <libssh/callbacks.h>
#include <libssh/libssh.h>
#include <libssh/server.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "server/accounts.h"
#include "server/caller_link.h"
#include "server/event_loop.h"

namespace server {

class SshHostKey {
 public:
  // Loads the key, making it first when missing; throws std::runtime_error on failure.
  explicit SshHostKey(const std::filesystem::path& data_folder);
  ~SshHostKey();
  SshHostKey(const SshHostKey&) = delete;
  SshHostKey& operator=(const SshHostKey&) = delete;
  ssh_bind bind() const { return bind_; }

 private:
  ssh_bind bind_ = nullptr;
};

class SshLink : public CallerLink {
 public:
  // Checks a name and password from an address and calls `done` with the account, when they
  // match and the address may try, at once or later from the loop; nothing once `owner` (the
  // link) is gone.
  using Checked = std::function<void(std::optional<Account>)>;
  using CheckPassword =
      std::function<void(const std::string& user, const std::string& password,
                         const std::string& address, std::weak_ptr<void> owner, Checked done)>;

  SshLink(EventLoop& loop, const SshHostKey& host_key, int fd, std::string address,
          CheckPassword check_password);
  ~SshLink() override;

  // The key exchange begins.
  void Start() override;
  void Send(std::string_view bytes) override;
  std::size_t Backlog() const override { return outgoing_.size(); }
  void PauseInput(bool paused) override { paused_ = paused; }
  void Close(bool now) override;
  bool AsksToChooseCharset() const override { return choose_charset_; }

 private:
  enum class Stage { kKeyExchange, kRunning, kEnded };
  void Pump();
  void Flush();
  void UpdateWatch();
  void SettleLater();
  void Ended();
  // Runs `step` from the loop once the libssh callback has returned, unless the link is gone.
  void Later(std::function<void()> step);
  void TakeLoginMessages();
  void PasswordChecked(std::optional<Account> account);
  void LoggedIn();

  static ssh_channel OnChannelOpen(ssh_session, void* self);
  static int OnData(ssh_session, ssh_channel, void* data, uint32_t length, int is_stderr,
                    void* self);
  static void OnChannelGone(ssh_session, ssh_channel, void* self);
  static int OnPtyRequest(ssh_session, ssh_channel, const char* term, int width, int height,
                          int pixel_width, int pixel_height, void* self);
  static int OnShellRequest(ssh_session, ssh_channel, void* self);

  EventLoop& loop_;
  int fd_;
  const SshHostKey& host_key_;
  CheckPassword check_password_;
  ssh_session session_ = nullptr;
  ssh_event event_ = nullptr;
  ssh_channel channel_ = nullptr;
  ssh_server_callbacks_struct server_callbacks_{};
  ssh_channel_callbacks_struct channel_callbacks_{};
  bool started_ = false;
  Stage stage_ = Stage::kKeyExchange;
  std::optional<Account> account_;
  bool to_login_screen_ = false;  // in as "new", for the login screen
  bool choose_charset_ = false;   // in as "charset": the box question again after the login
  ssh_message password_message_ = nullptr;  // the request whose check is under way
  int failures_ = 0;
  bool shell_started_ = false;
  bool paused_ = false;
  bool closing_ = false;
  bool in_libssh_ = false;  // inside libssh's handling, where its callbacks run
  bool pump_due_ = false;   // a Pump at the end of this wake-up (SettleLater)
  std::string outgoing_;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace server
