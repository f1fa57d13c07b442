// The set-up scripts as a newcomer runs them, on a copy of the scripts and data files with
// apt-get, npm, cmake, dpkg-query and id stood in for by stubs that say what they were asked
// (nothing is installed, as on a clean machine): which packages play.sh and the test command's
// deps.sh ask for, that each says what and why before installing, and that play.sh builds the
// README's build type into build-play/ and never touches the test command's build/.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/play_folder.h"
#include "support/run_command.h"

namespace {

namespace fs = std::filesystem;

// What only the tests need: none of it may be asked for to play.
const std::vector<std::string> kTestOnly = {
    "libgtest-dev", "libgmock-dev",   "libvterm-dev",       "tmux",    "telnet",
    "fail2ban",     "clang-14",       "valgrind",           "sshpass", "rsh-redone-client",
    "chromium",     "openssh-client", "libclang-rt-14-dev", "binkd"};
const std::vector<std::string> kToBuild = {"cmake",         "g++",          "libssh-dev",
                                           "libsodium-dev", "libwslay-dev", "libtelnet-dev"};

void WriteScript(const fs::path& path, const std::string& body) {
  std::ofstream(path) << "#!/bin/sh\n" << body;
  fs::permissions(path, fs::perms::owner_all);
}

// A copy of the scripts and the data files play.sh lays out, and the stubs.
void LayOut(const fs::path& root) {
  const fs::path source = BRAWLTON_SOURCE_DIR;
  fs::copy(source / "scripts", root / "scripts");
  fs::copy(source / "data", root / "data", fs::copy_options::recursive);
  fs::copy(source / "package-lock.json", root / "package-lock.json");
  const fs::path stubs = root / "stubs";
  fs::create_directory(stubs);
  WriteScript(stubs / "dpkg-query", "exit 1\n");  // nothing is installed
  WriteScript(stubs / "id", "echo \"$STUB_UID\"\n");
  WriteScript(stubs / "apt-get", "echo \"apt-get $*\" >&2\n");
  WriteScript(stubs / "npm", "echo \"npm $*\" >&2\n");
  // cmake's build leaves a door that says it ran.
  WriteScript(stubs / "cmake",
              "echo \"cmake $*\" >&2\n"
              "if [ \"$1\" = --build ]; then mkdir -p \"$2\"\n"
              "  printf '#!/bin/sh\\necho \"door $*\" >&2\\n' >\"$2/brawlton\"\n"
              "  chmod +x \"$2/brawlton\"; fi\n");
}

// The line of `output` that starts with `start`; "" when none does.
std::string LineStarting(const std::string& output, const std::string& start) {
  const std::size_t at = output.find(start);
  if (at == std::string::npos) return "";
  return output.substr(at, output.find('\n', at) - at);
}

bool HasWord(const std::string& line, const std::string& word) {
  return (" " + line + " ").find(" " + word + " ") != std::string::npos;
}

struct Case {
  const char* what;
  std::string command;  // run in the copy
  std::string uid;
  int status;
  std::string said;                // the one line saying what and why, before anything runs
  std::string asked_line;          // the line that names the packages asked for
  bool test_packages;              // whether the test-only packages are among them
  std::vector<std::string> ran;    // lines that must follow
  std::vector<std::string> unran;  // texts that must not appear
};

// The build type of the README's build line.
std::string ReadmeBuildType() {
  std::ifstream readme(fs::path(BRAWLTON_SOURCE_DIR) / "README.md");
  const std::string option = "-DCMAKE_BUILD_TYPE=";
  for (std::string line; std::getline(readme, line);) {
    const std::size_t at = line.find("cmake -S . -B build " + option);
    if (at == std::string::npos) continue;
    const std::size_t type = line.find(option, at) + option.size();
    return line.substr(type, line.find_first_of(" `", type) - type);
  }
  return "(none in README.md)";
}

TEST(SetupScripts, EachAsksForWhatItsPurposeNeedsAndSaysSoFirst) {
  const Case cases[] = {
      {"play.sh as root",
       "bash scripts/play.sh",
       "0",
       0,
       "Installing to build Brawlton and play it: ",
       "apt-get install",
       false,
       {"npm ci --omit=dev", "cmake -S . -B build-play -DCMAKE_BUILD_TYPE=" + ReadmeBuildType(),
        "cmake --build build-play", "door brawlton.cfg"},
       {"-B build ", "--build build "}},
      {"play.sh as a user",
       "bash scripts/play.sh",
       "1000",
       1,
       "Brawlton needs these Debian packages to build Brawlton and play it: ",
       "Install them with: sudo apt-get install",
       false,
       {},
       {"\napt-get ", "\ncmake "}},
      {"the test command's packages as root",
       "bash scripts/deps.sh test",
       "0",
       0,
       "Installing to build Brawlton and run its tests",
       "apt-get install",
       true,
       {"npm ci --no-audit"},
       {"--omit=dev"}},
      {"play's packages, only said",
       "bash scripts/deps.sh --dry-run build",
       "0",
       0,
       "Would install to build Brawlton and play it: ",
       "Would install",
       false,
       {},
       {"\napt-get ", "\nnpm "}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    support::PlayFolder folder;
    LayOut(folder.path());
    const support::Finished run = support::RunCommand(
        "cd " + text::ShellWord(folder.path().string()) + " && STUB_UID=" + c.uid +
        " PATH=" + text::ShellWord((folder.path() / "stubs").string()) + ":$PATH " + c.command +
        " </dev/null");
    EXPECT_EQ(run.status, c.status) << run.output;
    const std::size_t said = run.output.find(c.said);
    ASSERT_NE(said, std::string::npos) << run.output;
    const std::string asked = LineStarting(run.output, c.asked_line);
    ASSERT_FALSE(asked.empty()) << run.output;
    EXPECT_LE(said, run.output.find(c.asked_line)) << run.output;
    for (const std::string& package : kToBuild) EXPECT_TRUE(HasWord(asked, package)) << package;
    for (const std::string& package : kTestOnly)
      EXPECT_EQ(HasWord(asked, package), c.test_packages) << package << " in: " << asked;
    std::size_t after = run.output.find(c.asked_line);
    for (const std::string& line : c.ran) {
      const std::size_t at = run.output.find(line, after);
      EXPECT_NE(at, std::string::npos) << line << " after the packages in:\n" << run.output;
      if (at != std::string::npos) after = at;
    }
    for (const std::string& text : c.unran)
      EXPECT_EQ(run.output.find(text), std::string::npos) << text << " in:\n" << run.output;
  }
}

}  // namespace
