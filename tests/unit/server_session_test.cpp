// A caller's session in-process, on a fake link and in virtual time: a link that ends at any
// moment (inside its start, while the screen is drawn, while a password is checked, at the
// time-out's goodbye, after it, or one that ends without telling anyone) always ends its
// session, once; a login left alone times out at its minute; and the relay carries a call
// between a door's terminal and the caller in CP437 or UTF-8 until the door exits or the
// caller hangs up.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "server/session.h"
#include "support/play_folder.h"
#include "support/virtual_time.h"

namespace {

using support::RunFor;

// What a test sees of its link, also after the session has freed it.
struct LinkRecord {
  std::string sent;
  bool closing = false;
  bool ended = false;
  bool destroyed = false;
};

enum class Ending {
  kWhenClosed,      // ends once asked to close, as a caller who reads his screen
  kInsideStart,     // a reset before the first byte
  kOnText,          // ends as soon as `end_on` has been sent to it
  kOnlyWhenForced,  // a caller who stops reading: only Close(true) ends it
  kSilently,        // ends inside its start and tells nobody
};

class FakeLink : public server::CallerLink {
 public:
  FakeLink(std::shared_ptr<LinkRecord> record, Ending ending, std::string end_on = "")
      : CallerLink("192.0.2.7"),
        record_(std::move(record)),
        ending_(ending),
        end_on_(std::move(end_on)) {}
  ~FakeLink() override { record_->destroyed = true; }

  void Start() override {
    if (ending_ == Ending::kInsideStart) End();
    if (ending_ == Ending::kSilently) record_->ended = true;
  }
  void Send(std::string_view bytes) override {
    if (record_->ended) return;
    record_->sent.append(bytes);
    if (ending_ == Ending::kOnText && record_->sent.find(end_on_) != std::string::npos) End();
  }
  std::size_t Backlog() const override { return 0; }
  void PauseInput(bool) override {}
  void Close(bool now) override {
    if (record_->ended) return;
    record_->closing = true;
    if (now ? ending_ != Ending::kSilently : ending_ != Ending::kOnlyWhenForced) End();
  }
  void Type(std::string_view keys) {
    if (on_input) on_input(keys);
  }
  void End() {
    if (record_->ended) return;
    record_->ended = true;
    if (on_closed) on_closed();
  }

 private:
  std::shared_ptr<LinkRecord> record_;
  Ending ending_;
  std::string end_on_;
};

class FakeHost : public server::SessionHost {
 public:
  FakeHost()
      : accounts_(folder_.PathOf("accounts.db")), passwords_(loop_, folder_.PathOf("accounts.db")) {
    config_.login_seconds = 60;
    config_.nodes = 1;
    config_.game_folder = folder_.PathOf("game");
    config_.data_folder = folder_.PathOf("data");
    std::filesystem::create_directories(config_.game_folder);
    // The door: says it is ready (with a CP437 block), shows the two bytes it is given in hex.
    folder_.WriteFile("door.sh",
                      "#!/bin/sh\nprintf 'ready\\260'\n/bin/dd bs=1 count=2 2>/dev/null | "
                      "/usr/bin/od -An -tx1\n");
    door_program_ = folder_.PathOf("door.sh");
    std::filesystem::permissions(door_program_, std::filesystem::perms::owner_all);
  }

  server::EventLoop& loop() override { return loop_; }
  const server::ServerConfig& config() override { return config_; }
  server::AccountStore& accounts() override { return accounts_; }
  server::LoginChecks& checks() override { return checks_; }
  server::NodeTable& nodes() override { return nodes_; }
  const std::filesystem::path& door_program() override { return door_program_; }
  void CallStarted(server::Session& session, pid_t pid) override { calls_[pid] = &session; }
  void CallEnded(server::Session& session) override { calls_.erase(session.door_pid()); }
  bool RoomForCallFrom(const std::string&) override { return true; }
  server::Session* CallOf(const std::string& name) override {
    for (auto [pid, session] : calls_) {
      if (session->player_name() == name) return session;
    }
    return nullptr;
  }
  void SessionOver(server::Session& session) override {
    ++overs_;
    server::Session* over = &session;
    loop_.After(0, [this, over] { sessions_.erase(over); });
  }

  server::Session& Add(std::unique_ptr<server::CallerLink> link) {
    auto session = std::make_unique<server::Session>(*this, std::move(link), "telnet");
    server::Session& added = *session;
    sessions_.emplace(&added, std::move(session));
    return added;
  }
  // Real time, for a door process or the password thread: the loop runs (the virtual clock
  // standing still) and exited doors are reaped, until `done` or `seconds` have passed.
  template <typename Done>
  bool RunUntil(Done done, double seconds = 10) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      loop_.RunOnce(0.01);
      for (auto [pid, session] : std::map<pid_t, server::Session*>(calls_)) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) session->DoorExited(status);
      }
    }
    return true;
  }

  support::VirtualClock clock_;
  server::EventLoop loop_{clock_};
  support::PlayFolder folder_;
  server::ServerConfig config_;
  server::AccountStore accounts_;
  server::PasswordWorker passwords_;
  server::LoginChecks checks_{clock_, passwords_, 64};
  server::NodeTable nodes_{1};
  std::filesystem::path door_program_;
  std::map<server::Session*, std::unique_ptr<server::Session>> sessions_;
  std::map<pid_t, server::Session*> calls_;
  int overs_ = 0;
};

struct EndingCase {
  const char* moment;
  Ending ending;
  std::string end_on;
  std::string typed;  // the caller's keys once the screen is up
  bool over_before_time_out;
  bool goodbye_sent;  // "Time is up" reached the link
};

TEST(ServerSession, ALinkThatEndsAtAnyMomentEndsItsSessionOnce) {
  const std::vector<EndingCase> cases = {
      {"closes when asked at the time-out", Ending::kWhenClosed, "", "", false, true},
      {"inside its start", Ending::kInsideStart, "", "", true, false},
      {"while the screen is drawn", Ending::kOnText, "Your name: ", "", true, false},
      {"while the password is checked", Ending::kWhenClosed, "", "Jane Doe\rsecret-1\r", true,
       false},
      {"at the time-out's goodbye", Ending::kOnText, "Time is up", "", false, true},
      {"only when cut off after the goodbye", Ending::kOnlyWhenForced, "", "", false, true},
      {"inside its start, telling nobody", Ending::kSilently, "", "", false, false},
  };
  for (const EndingCase& c : cases) {
    SCOPED_TRACE(c.moment);
    FakeHost host;
    auto record = std::make_shared<LinkRecord>();
    auto owned = std::make_unique<FakeLink>(record, c.ending, c.end_on);
    FakeLink* link = owned.get();
    host.Add(std::move(owned)).Begin(true);
    if (!c.typed.empty()) {
      ASSERT_NE(record->sent.find("Your name: "), std::string::npos);
      link->Type(c.typed);  // the name and password: the check is under way
      ASSERT_NE(record->sent.find("Password: "), std::string::npos);
      link->End();
      // The password thread's answer (a hash takes about 0.1 s) comes to a session that is
      // gone by then.
      host.RunUntil([] { return false; }, 0.5);
    }
    RunFor(host.loop_, host.clock_, 59.9);
    EXPECT_EQ(host.overs_, c.over_before_time_out ? 1 : 0);
    RunFor(host.loop_, host.clock_, 0.1 + server::Session::kGoodbyeSeconds + 1);
    EXPECT_EQ(host.overs_, 1);
    EXPECT_TRUE(record->destroyed);
    EXPECT_TRUE(host.sessions_.empty());
    EXPECT_EQ(record->sent.find("Time is up for the login. Goodbye.") != std::string::npos,
              c.goodbye_sent)
        << record->sent;
    EXPECT_EQ(host.nodes_.Take([](int) { return true; }), 1);  // no node was held
  }
}

struct RelayCase {
  const char* terminal;
  server::Charset charset;
  std::string door_wrote;  // as the caller receives "ready" and CP437 0xB0
  std::string typed;       // the caller's two keys, CP437 0x82 and 'x' for the door
  bool hang_up;            // the caller goes before typing
};

TEST(ServerSession, TheRelayCarriesTheCallUntilTheDoorExitsOrTheCallerHangsUp) {
  const std::vector<RelayCase> cases = {
      {"PC", server::Charset::kCp437, "ready\xB0", "\x82x", false},
      {"UTF-8", server::Charset::kUtf8, "ready\xE2\x96\x91", "\xC3\xA9x", false},
      {"UTF-8, hanging up", server::Charset::kUtf8, "ready\xE2\x96\x91", "", true},
  };
  for (const RelayCase& c : cases) {
    SCOPED_TRACE(c.terminal);
    FakeHost host;
    auto record = std::make_shared<LinkRecord>();
    auto owned = std::make_unique<FakeLink>(record, Ending::kWhenClosed);
    FakeLink* link = owned.get();
    server::Session& session = host.Add(std::move(owned));
    session.Begin(false);
    session.StartCall(server::CallPlayer{"Jane Doe", 2}, c.charset);
    ASSERT_TRUE(session.in_call());
    const pid_t door = session.door_pid();
    ASSERT_TRUE(host.RunUntil([&] { return record->sent == c.door_wrote; })) << record->sent;
    if (c.hang_up) {
      link->End();
    } else {
      link->Type(c.typed);
    }
    ASSERT_TRUE(host.RunUntil([&] { return host.overs_ == 1; })) << record->sent;
    EXPECT_EQ(record->sent, c.hang_up ? c.door_wrote : c.door_wrote + " 82 78\n");
    EXPECT_TRUE(record->closing || c.hang_up);
    EXPECT_NE(kill(door, 0), 0);  // reaped
    RunFor(host.loop_, host.clock_, 0);
    EXPECT_TRUE(record->destroyed);
    EXPECT_EQ(host.nodes_.Take([](int) { return true; }), 1);  // the node was given back
  }
}

}  // namespace
