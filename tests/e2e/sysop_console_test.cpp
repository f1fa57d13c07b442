// The sysop's console with the real program: a local call inside tmux (an 80x25 window on a
// private server, keys sent by their tmux names, the screen read back with its colours) shows
// the status rows, the key help, the flag marks, the chat typed at the console and F8's end with
// the drop file written back; a terminal smaller than 80x25 is told so once and the call runs;
// and a remote call on a pseudo-terminal draws the local screen only on the second
// pseudo-terminal named as the sysop's console, where F8 ends the call.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/real/pty_master.h"
#include "support/caller_screen.h"
#include "support/play_folder.h"
#include "support/program_call.h"
#include "unit/dropfile_fixture.h"

namespace {

using support::CallerScreen;
using support::DoorSys;
using support::PlayFolder;
using Clock = std::chrono::steady_clock;

// Every wait of these tests ends as soon as its screen stands; the bound is for a loaded machine
// that runs sanitized doors beside a build.
constexpr double kWaitSeconds = 20;

// Asks `ready` again every few milliseconds until it holds or `seconds` have passed.
bool PollUntil(const std::function<bool()>& ready, double seconds = kWaitSeconds) {
  const auto end = Clock::now() + std::chrono::duration<double>(seconds);
  for (;;) {
    if (ready()) return true;
    if (Clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

// Runs a program to its end (bounded), its standard output returned.
struct Ran {
  int status = -1;
  std::string output;
};

Ran RunProgram(const std::vector<std::string>& args) {
  int pipe_fds[2];
  if (pipe2(pipe_fds, O_CLOEXEC) != 0) return {};
  pid_t child = fork();
  if (child == 0) {
    int null_fd = open("/dev/null", O_RDWR);
    dup2(null_fd, 0);
    dup2(pipe_fds[1], 1);
    dup2(null_fd, 2);
    std::vector<char*> argv;
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  close(pipe_fds[1]);
  Ran ran;
  const auto end = Clock::now() + std::chrono::seconds(5);
  for (;;) {
    pollfd want{pipe_fds[0], POLLIN, 0};
    if (poll(&want, 1, 100) > 0) {
      char buffer[8192];
      ssize_t got = read(pipe_fds[0], buffer, sizeof buffer);
      if (got <= 0) break;
      ran.output.append(buffer, static_cast<std::size_t>(got));
    }
    if (Clock::now() >= end) {
      kill(child, SIGKILL);
      break;
    }
  }
  close(pipe_fds[0]);
  int status = 0;
  if (child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status)) {
    ran.status = WEXITSTATUS(status);
  }
  return ran;
}

// A tmux server of our own (its own socket, no user configuration) with one window of a fixed
// size running the door in the play folder. The server is killed when this goes.
class Tmux {
 public:
  Tmux(const PlayFolder& folder, int cols, int rows) : folder_(folder), rows_(rows), cols_(cols) {
    static int count = 0;
    socket_ = "brawlton-e2e-" + std::to_string(getpid()) + "-" + std::to_string(++count);
    folder.WriteFile("tmux.conf",
                     "set -g status off\n"
                     "set -g remain-on-exit on\n"
                     "set -g default-terminal tmux-256color\n");
    // The exit status is left in a file, since the pane outlives nothing but the door.
    const std::string command =
        std::string("'") + BRAWLTON_BINARY + "' brawlton.cfg; echo $? > exit_status";
    started_ = Command({"new-session", "-d", "-x", std::to_string(cols), "-y", std::to_string(rows),
                        "-c", folder.path().string(), command})
                   .status == 0;
    if (started_) {
      socket_path_ = Command({"display-message", "-p", "#{socket_path}"}).output;
      if (!socket_path_.empty() && socket_path_.back() == '\n') socket_path_.pop_back();
    }
  }
  // The server goes, and with it the socket it leaves behind.
  ~Tmux() {
    Command({"kill-server"});
    if (!socket_path_.empty()) unlink(socket_path_.c_str());
  }
  Tmux(const Tmux&) = delete;
  Tmux& operator=(const Tmux&) = delete;

  bool started() const { return started_; }

  void Keys(std::vector<std::string> names) {
    names.insert(names.begin(), "send-keys");
    Command(names);
  }
  void Type(const std::string& text) { Command({"send-keys", "-l", text}); }

  // The window's screen with its colours, decoded as a terminal would show it.
  std::unique_ptr<CallerScreen> Screen() {
    std::string captured = Command({"capture-pane", "-p", "-e", "-N"}).output;
    auto screen = std::make_unique<CallerScreen>(rows_, cols_, CallerScreen::Input::kUtf8);
    // Lines apart by CR LF, and none after the last, so nothing scrolls.
    std::string bytes;
    for (char c : captured) bytes += c == '\n' ? std::string("\r\n") : std::string(1, c);
    while (bytes.size() >= 2 && bytes.compare(bytes.size() - 2, 2, "\r\n") == 0)
      bytes.resize(bytes.size() - 2);
    screen->Feed(bytes);
    return screen;
  }
  // The terminal's main screen while the door shows its alternate one, as plain text.
  std::string MainScreen() { return Command({"capture-pane", "-p", "-a"}).output; }
  // The whole main screen with what scrolled off it, wrapped lines joined.
  std::string History() { return Command({"capture-pane", "-p", "-J", "-S", "-"}).output; }

  // Polls the screen until `ready` holds for it; the last screen seen is kept in `last`.
  bool WaitForScreen(const std::function<bool(const CallerScreen&)>& ready) {
    return PollUntil([&] {
      last = Screen();
      return ready(*last);
    });
  }
  bool WaitForText(const std::string& text) {
    return WaitForScreen([&](const CallerScreen& screen) { return screen.Contains(text); });
  }

  // The door's exit status once it has ended; nullopt when it is still running after the wait.
  std::optional<int> WaitExit() {
    std::optional<int> status;
    PollUntil([&] {
      std::string text = folder_.ReadFile("exit_status");
      if (text.empty() || text.back() != '\n') return false;
      status = std::stoi(text);
      return true;
    });
    return status;
  }

  std::unique_ptr<CallerScreen> last;

 private:
  Ran Command(std::vector<std::string> args) {
    args.insert(args.begin(), {"tmux", "-L", socket_, "-f", folder_.PathOf("tmux.conf").string()});
    return RunProgram(args);
  }

  const PlayFolder& folder_;
  int rows_;
  int cols_;
  std::string socket_;
  std::string socket_path_;
  bool started_ = false;
};

bool HaveTmux() { return RunProgram({"tmux", "-V"}).status == 0; }

std::string LineOf(const std::string& text, int number) {
  std::size_t start = 0;
  for (int line = 1; line < number; ++line) {
    start = text.find("\r\n", start);
    if (start == std::string::npos) return "";
    start += 2;
  }
  return text.substr(start, text.find("\r\n", start) - start);
}

int Occurrences(const std::string& text, const std::string& part) {
  int count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}

const char kMusicQuestion[] = "Does your communications program have music capabilities?";

TEST(SysopConsoleInTmux, LocalCallStatusRowsKeyHelpFlagsChatAndF8) {
  if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
  PlayFolder folder;
  folder.WriteConfig();
  DoorSys door_sys = DoorSys::Local();
  door_sys.time_limit = 60;
  folder.WriteDoorSys(door_sys);
  Tmux tmux(folder, 80, 25);
  ASSERT_TRUE(tmux.started());

  // The status page under the mirrored question.
  ASSERT_TRUE(tmux.WaitForScreen([](const CallerScreen& s) {
    return s.Contains(kMusicQuestion) && s.Text(25, 60, 9) == "HOME=Help";
  })) << tmux.last->Dump();
  {
    const CallerScreen& s = *tmux.last;
    EXPECT_EQ(s.Text(24, 1, 20), "1 (LOCAL) John Smith");
    EXPECT_EQ(s.Text(24, 33, 13), "Brawlton v1.0");
    EXPECT_EQ(s.Text(25, 1, 24), "G (12-23-93)  Sec(0)=30 ");
    EXPECT_EQ(s.Text(25, 27, 11), "Times On=12");
    EXPECT_EQ(s.Text(25, 71, 3), " 60");
    EXPECT_EQ(s.Foreground(24, 1), 14);  // the node in yellow on red
    EXPECT_EQ(s.Background(24, 1), 4);
    EXPECT_EQ(s.Background(24, 2), 4);
    for (int col : {3, 40, 80}) {
      EXPECT_EQ(s.Foreground(24, col), 0) << col;  // the rest black on light grey
      EXPECT_EQ(s.Background(24, col), 7) << col;
      EXPECT_EQ(s.Background(25, col), 7) << col;
    }
  }

  // A terminal of 80x25 gets no notice about its size.
  EXPECT_EQ(tmux.MainScreen().find("smaller than"), std::string::npos);

  // Home: the key help; Home again: the status page.
  tmux.Keys({"Home"});
  ASSERT_TRUE(tmux.WaitForScreen([](const CallerScreen& s) {
    return s.Text(25, 1, 13) == "  F3=Print[N]";
  })) << tmux.last->Dump();
  EXPECT_EQ(tmux.last->Text(24, 1, 16), std::string("1  \x18 = Add Time "));
  EXPECT_EQ(tmux.last->Text(25, 1, 79),
            "  F3=Print[N]  F4=Page[N]  F5=Shell  F7=Alarm[N]  F8=Dump  F9=Display  F10=Chat");
  tmux.Keys({"Home"});
  ASSERT_TRUE(tmux.WaitForScreen([](const CallerScreen& s) {
    return s.Text(25, 60, 9) == "HOME=Help";
  })) << tmux.last->Dump();

  // F3 twice: the key help each time, the mark first Y, then N.
  tmux.Keys({"F3"});
  ASSERT_TRUE(tmux.WaitForText("F3=Print[Y]")) << tmux.last->Dump();
  tmux.Keys({"F3"});
  ASSERT_TRUE(tmux.WaitForText("F3=Print[N]")) << tmux.last->Dump();
  tmux.Keys({"F4"});
  ASSERT_TRUE(tmux.WaitForText("F4=Page[Y]")) << tmux.last->Dump();

  // The up arrow gives five minutes, shown on the status page it brings back.
  tmux.Keys({"Up"});
  ASSERT_TRUE(tmux.WaitForScreen([](const CallerScreen& s) {
    return s.Text(25, 60, 9) == "HOME=Help" && s.Text(25, 71, 3) != " 60";
  })) << tmux.last->Dump();
  int shown_left = std::stoi(tmux.last->Text(25, 71, 3));
  EXPECT_GE(shown_left, 64);
  EXPECT_LE(shown_left, 65);

  // Alt-X on a DOOR.SYS call changes nothing on the status rows.
  const std::string row24 = tmux.last->Text(24, 1, 70) + tmux.last->Text(24, 74, 1);
  tmux.Keys({"M-x"});

  // F10: the chat, typed at the console, shown in light cyan; ESC ends it.
  tmux.Keys({"F10"});
  ASSERT_TRUE(tmux.WaitForText("Sysop CHAT active at")) << tmux.last->Dump();
  EXPECT_EQ(tmux.last->Text(24, 1, 70) + tmux.last->Text(24, 74, 1), row24);
  tmux.Type("hello from the console");
  tmux.Keys({"Enter"});
  ASSERT_TRUE(tmux.WaitForText("hello from the console")) << tmux.last->Dump();
  auto said = tmux.last->Find("hello from the console");
  EXPECT_EQ(said->row, 3);
  EXPECT_EQ(tmux.last->Foreground(said->row, said->col), 11);
  tmux.Keys({"Escape"});
  ASSERT_TRUE(tmux.WaitForText("Sysop CHAT ended at")) << tmux.last->Dump();

  // F8 ends the call; the drop file goes back with the flags and the time.
  const std::string before = folder.ReadFile("DOOR.SYS");
  tmux.Keys({"F8"});
  ASSERT_EQ(tmux.WaitExit(), std::optional<int>(0));
  const std::string after = folder.ReadFile("DOOR.SYS");
  EXPECT_NE(after, before);
  EXPECT_EQ(LineOf(after, 7), "N");
  EXPECT_EQ(LineOf(after, 8), "Y");
  EXPECT_EQ(LineOf(after, 9), "N");
  int written_left = std::stoi(LineOf(after, 19));
  EXPECT_GE(written_left, 64);
  EXPECT_LE(written_left, 66);  // a chat over a minute's turn gives one back
}

TEST(SysopConsoleInTmux, AltKeysSetTheSysopNextFlagOnAPcboardLocalCall) {
  if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
  PlayFolder folder;
  folder.WriteConfig("PCBOARD.SYS");
  folder.WriteFile("PCBOARD.SYS", droptest::PcboardSys().Text(18, "LOCAL").bytes);
  folder.WriteFile("PCBOARD.DAT", droptest::PcboardDat("USERS"));
  folder.WriteFile("USERS", droptest::UsersFile());
  Tmux tmux(folder, 80, 25);
  ASSERT_TRUE(tmux.started());
  ASSERT_TRUE(tmux.WaitForScreen([](const CallerScreen& s) {
    return s.Contains(kMusicQuestion) && s.Text(24, 74, 1) == "N";
  })) << tmux.last->Dump();
  EXPECT_TRUE(tmux.last->Blink(24, 74));
  tmux.Keys({"M-n"});
  ASSERT_TRUE(tmux.WaitForScreen([](const CallerScreen& s) { return s.Text(24, 74, 1) == " "; }))
      << tmux.last->Dump();
  tmux.Keys({"M-x"});
  ASSERT_TRUE(tmux.WaitForScreen([](const CallerScreen& s) { return s.Text(24, 74, 1) == "X"; }))
      << tmux.last->Dump();
  tmux.Keys({"F8"});
  ASSERT_EQ(tmux.WaitExit(), std::optional<int>(0));
  EXPECT_EQ(folder.ReadFile("PCBOARD.SYS")[8], 'X');
}

TEST(SysopConsoleInTmux, ASmallTerminalIsToldOnceAndTheCallStillRuns) {
  if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
  PlayFolder folder;
  folder.WriteConfig();
  folder.WriteDoorSys(DoorSys::Local());
  Tmux tmux(folder, 60, 20);
  ASSERT_TRUE(tmux.started());
  // What fits is shown: the question, cut at the terminal's edge.
  ASSERT_TRUE(tmux.WaitForText("Does your communications program have")) << tmux.last->Dump();
  const std::string main_screen = tmux.MainScreen();
  EXPECT_EQ(Occurrences(main_screen, "This terminal is 60x20, smaller than 80x25"), 1)
      << main_screen;
  tmux.Keys({"Home"});
  tmux.Keys({"F8"});
  ASSERT_EQ(tmux.WaitExit(), std::optional<int>(0));
  EXPECT_EQ(LineOf(folder.ReadFile("DOOR.SYS"), 1), "COM0:");
  // Back on the main screen (once tmux has taken the door's last bytes), the notice stands
  // there once, whole.
  const std::string notice =
      "This terminal is 60x20, smaller than 80x25: the local screen is cut off.";
  std::string history;
  EXPECT_TRUE(PollUntil([&] {
    history = tmux.History();
    return history.find(notice) != std::string::npos;
  })) << history;
  EXPECT_EQ(Occurrences(history, notice), 1) << history;
}

// A second pseudo-terminal as the sysop's console; the door opens its slave by name.
class ConsolePty {
 public:
  ConsolePty() {
    platform::real::PtyMaster opened = platform::real::OpenPtyMaster();
    master_ = opened.master;
    slave_name_ = opened.slave_name;
    const char* name = slave_name_.c_str();
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    ioctl(master_, TIOCSWINSZ, &size);
    // Held open here too, so the master never reads end of file between the door's opens.
    slave_ = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
  }
  ~ConsolePty() {
    if (slave_ >= 0) close(slave_);
    if (master_ >= 0) close(master_);
  }
  ConsolePty(const ConsolePty&) = delete;
  ConsolePty& operator=(const ConsolePty&) = delete;

  bool ok() const { return slave_ >= 0; }
  const std::string& slave_name() const { return slave_name_; }

  // Reads what the door drew until `ready` holds for the screen, or the time is up.
  bool WaitFor(const std::function<bool(const CallerScreen&)>& ready) {
    return PollUntil([&] {
      Drain();
      return ready(screen);
    });
  }
  void Drain() {
    char buffer[8192];
    for (;;) {
      ssize_t got = read(master_, buffer, sizeof buffer);
      if (got <= 0) return;
      screen.Feed(std::string_view(buffer, static_cast<std::size_t>(got)));
    }
  }
  void Type(std::string_view bytes) {
    [[maybe_unused]] ssize_t written = write(master_, bytes.data(), bytes.size());
  }

  CallerScreen screen{25, 80, CallerScreen::Input::kUtf8};

 private:
  int master_ = -1;
  int slave_ = -1;
  std::string slave_name_;
};

TEST(SysopConsoleOnAPty, RemoteCallShowsTheStatusRowsOnTheNamedConsoleOnly) {
  PlayFolder folder;
  folder.WriteCall();
  ConsolePty console;
  ASSERT_TRUE(console.ok());
  setenv("BRAWLTON_CONSOLE", console.slave_name().c_str(), 1);
  support::PtyCall call(folder.path(), support::PtyOptions{.args = {"brawlton.cfg"}});
  unsetenv("BRAWLTON_CONSOLE");

  ASSERT_TRUE(call.WaitFor(kMusicQuestion, kWaitSeconds)) << call.screen().Dump();
  ASSERT_TRUE(console.WaitFor([](const CallerScreen& s) {
    return s.Contains(kMusicQuestion) && s.Text(25, 60, 9) == "HOME=Help";
  })) << console.screen.Dump();
  EXPECT_EQ(console.screen.Text(24, 1, 21), "1 (38400E) John Smith");
  EXPECT_EQ(console.screen.Foreground(24, 1), 14);
  EXPECT_EQ(console.screen.Background(24, 1), 4);
  EXPECT_FALSE(call.screen().Contains("HOME=Help"));
  EXPECT_FALSE(call.screen().Contains("(38400E)"));

  // The sysop's keys come from the console: the up arrow (five minutes more), then F8 once the
  // status row shows the five minutes (the field changes too when a minute passes).
  console.Type("\x1b[A");
  ASSERT_TRUE(console.WaitFor([](const CallerScreen& s) {
    return std::atoi(s.Text(25, 71, 3).c_str()) >= 64;
  })) << console.screen.Dump();
  console.Type("\x1b[19~");
  ASSERT_TRUE(call.WaitFor("Thank you for using Brawlton", kWaitSeconds)) << call.screen().Dump();
  console.Drain();
  EXPECT_EQ(call.WaitExit(), 0);
  console.Drain();
  EXPECT_FALSE(call.screen().Contains("HOME=Help"));
  const int written_left = std::stoi(LineOf(folder.ReadFile("DOOR.SYS"), 19));
  EXPECT_GE(written_left, 64);
  EXPECT_LE(written_left, 65);
}

}  // namespace
