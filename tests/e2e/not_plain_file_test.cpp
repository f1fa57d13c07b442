// A FIFO, a device or a folder where the door expects its configuration file, the drop file,
// the top-ten list, the top-ten lock or the roster: the real program reports the access error
// through its error trap (exit 1, the line in VANTRY.ERR) within a bounded wait, never hanging
// in open(), and writes nothing back through what it refused.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>

#include "door/vantry/kit.h"
#include "support/caller_script.h"
#include "support/door_call.h"
#include "support/play_folder.h"
#include "support/shared_files.h"
#include "support/side_by_side.h"

namespace {

namespace fs = std::filesystem;

void Fifo(const fs::path& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }

TEST(NotPlainFiles, AreRefusedWithAnAccessErrorWithoutBlocking) {
  struct Case {
    const char* what;
    std::function<void(const support::PlayFolder&)> lay_out;  // over a whole call's files
    const char* refused;                                      // the path that must stay as it was
  };
  const Case cases[] = {
      {"the configuration file is a FIFO",
       [](const support::PlayFolder& folder) {
         fs::remove(folder.PathOf(support::kConfigName));
         Fifo(folder.PathOf(support::kConfigName));
       },
       support::kConfigName},
      {"the drop file is a FIFO",
       [](const support::PlayFolder& folder) {
         fs::remove(folder.PathOf("DOOR.SYS"));
         Fifo(folder.PathOf("DOOR.SYS"));
       },
       "DOOR.SYS"},
      {"the drop file is a link to /dev/urandom",
       [](const support::PlayFolder& folder) {
         fs::remove(folder.PathOf("DOOR.SYS"));
         fs::create_symlink("/dev/urandom", folder.PathOf("DOOR.SYS"));
       },
       "DOOR.SYS"},
      {"the drop file is a folder",
       [](const support::PlayFolder& folder) {
         fs::remove(folder.PathOf("DOOR.SYS"));
         fs::create_directory(folder.PathOf("DOOR.SYS"));
       },
       "DOOR.SYS"},
      {"the plain top-ten list is a FIFO",
       [](const support::PlayFolder& folder) {
         support::WriteTopTen(folder.path(), {});
         fs::remove(folder.PathOf(support::kTopTenPlain));
         Fifo(folder.PathOf(support::kTopTenPlain));
       },
       support::kTopTenPlain},
      {"the top-ten lock is a FIFO (no list yet: the champion screen starts one under it)",
       [](const support::PlayFolder& folder) { Fifo(folder.PathOf("BRT1.LCK")); }, "BRT1.LCK"},
      {"the roster is a FIFO",
       [](const support::PlayFolder& folder) {
         fs::remove(folder.PathOf("Users.Dat"));
         Fifo(folder.PathOf("Users.Dat"));
       },
       "Users.Dat"},
  };
  // Each case waits out the error trap's pauses: all at once.
  support::SideBySide(std::size(cases), [&cases](std::size_t i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.what);
    support::PlayFolder folder;
    folder.WriteCall();
    c.lay_out(folder);
    const fs::file_status before = fs::symlink_status(folder.PathOf(c.refused));
    std::unique_ptr<support::DoorCall> call = support::DoorCall::Start(folder.path());
    // The list is first read by the champion screen, after the caller's first answer; the
    // roster after the instructions question.
    if (call->WaitFor(support::prompt::kMusic, 10)) {
      call->Type("n");
      if (call->WaitFor(support::prompt::kInstructions, 30)) call->Type("n");
    }
    EXPECT_EQ(call->WaitExit(20), door::kExitError);
    EXPECT_NE(folder.ReadFile("VANTRY.ERR").find("ERROR #  75 "), std::string::npos)
        << folder.ReadFile("VANTRY.ERR");
    EXPECT_EQ(fs::symlink_status(folder.PathOf(c.refused)).type(), before.type());
  });
}

}  // namespace
