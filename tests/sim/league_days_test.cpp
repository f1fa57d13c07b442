// The league's days in virtual time: the tool's league commands run in-process on a simulated
// clock, so that a month passes in a moment. A member that sends nothing for the hub's set
// number of days leaves the table and comes back with its next packet; a member whose scores
// have not changed still sends once a day, so that it never drops out by standing still; files
// that wait together are taken oldest first, so none of them is refused as older.
#include <gtest/gtest.h>

#include <filesystem>
#include <utility>

#include "platform/sim/sim.h"
#include "support/play_folder.h"
#include "support/shared_files.h"
#include "support/sysop_in_process.h"

namespace {

namespace fs = std::filesystem;

constexpr double kDay = 86400;

struct Ran {
  int code;
  std::string said;
};

// brawlton-sysop --init ARGS in `folder`, in this process, on `clock`.
Ran Sysop(const support::PlayFolder& folder, std::vector<std::string> args,
          const platform::Clock& clock) {
  const support::SysopRun run = support::RunSysopIn(folder, std::move(args), clock);
  return {run.code, run.out + run.err};
}

std::string LastLine(const std::string& text) {
  std::string trimmed = text.substr(0, text.find_last_not_of('\n') + 1);
  return trimmed.substr(trimmed.rfind('\n') + 1);
}

TEST(LeagueDays, ASilentMemberDropsOutAfterTheSetDaysAndComesBack) {
  platform::sim::SimClock clock({2027, 1, 2}, {9, 0, 0, 0});
  support::PlayFolder hub, brd2, brd3;
  for (const support::PlayFolder* board : {&hub, &brd2, &brd3}) {
    fs::create_directories(board->PathOf("in"));
  }
  const Ran hub_init = Sysop(hub,
                             {"league", "init", "--tag", "HUB1", "--hub", "--drop-days", "30",
                              "--inbound", hub.PathOf("in").string()},
                             clock);
  ASSERT_EQ(hub_init.code, 0) << hub_init.said;
  for (auto [board, tag] : {std::pair{&brd2, "BRD2"}, std::pair{&brd3, "BRD3"}}) {
    const Ran init =
        Sysop(*board,
              {"league", "init", "--tag", tag, "--hub-key", LastLine(hub_init.said), "--send-to",
               hub.PathOf("in").string(), "--inbound", board->PathOf("in").string()},
              clock);
    ASSERT_EQ(init.code, 0) << init.said;
    ASSERT_EQ(Sysop(hub,
                    {"league", "add-member", LastLine(init.said), "--send-to",
                     board->PathOf("in").string()},
                    clock)
                  .code,
              0);
  }
  support::WriteRoster(brd2.path(), {support::Player("Jane Doe", 260, 1500)});
  support::WriteRoster(brd3.path(), {support::Player("Big Al", 300, 2000)});
  auto table = [&] { return hub.ReadFile("league/table.ltb"); };

  EXPECT_EQ(Sysop(brd2, {"league", "export"}, clock).code, 0);
  EXPECT_EQ(Sysop(brd3, {"league", "export"}, clock).code, 0);
  // Two packets of one board that wait together are both taken, the older first.
  EXPECT_EQ(Sysop(brd3, {"league", "export", "--force"}, clock).code, 0);
  const Ran first = Sysop(hub, {"league", "import"}, clock);
  EXPECT_EQ(first.code, 0) << first.said;
  EXPECT_LT(first.said.find("sequence 1 of board BRD3"),
            first.said.find("sequence 2 of board BRD3"))
      << first.said;
  EXPECT_NE(table().find("JANE DOE"), std::string::npos);

  // Half a day on, nothing changed: nothing is sent.
  clock.Advance(kDay / 2);
  EXPECT_NE(Sysop(brd2, {"league", "export"}, clock).said.find("nothing sent"), std::string::npos);
  EXPECT_TRUE(fs::is_empty(hub.PathOf("in")));
  // Nor does the hub: an import that takes nothing new makes no new table.
  const std::string held = table();
  EXPECT_NE(Sysop(hub, {"league", "import"}, clock).said.find("nothing sent"), std::string::npos);
  EXPECT_EQ(table(), held);

  // Thirty days after its packet BRD2 still counts; a second later it does not.
  clock.Set(clock.now() - kDay / 2 + 30 * kDay);
  EXPECT_EQ(Sysop(hub, {"league", "import"}, clock).code, 0);
  EXPECT_NE(table().find("JANE DOE"), std::string::npos);
  clock.Advance(1);
  Sysop(brd3, {"league", "export"}, clock);  // unchanged, but a day old: sent
  EXPECT_FALSE(fs::is_empty(hub.PathOf("in")));
  EXPECT_EQ(Sysop(hub, {"league", "import"}, clock).code, 0);
  EXPECT_EQ(table().find("JANE DOE"), std::string::npos) << table();
  EXPECT_NE(table().find("BIG AL"), std::string::npos);
  EXPECT_NE(Sysop(hub, {"league", "status"}, clock).said.find("dropped out"), std::string::npos);
  // The packet is kept: its next one brings the board back.
  EXPECT_TRUE(fs::exists(hub.PathOf("league/boards/BRD2.LSP")));
  // Its sync takes the two tables that waited for it, the older first.
  const Ran sync = Sysop(brd2, {"league", "sync"}, clock);
  EXPECT_EQ(sync.code, 0) << sync.said;
  EXPECT_LT(sync.said.find(": table 1 of"), sync.said.find(": table 2 of")) << sync.said;
  EXPECT_EQ(Sysop(hub, {"league", "import"}, clock).code, 0);
  EXPECT_NE(table().find("JANE DOE\tTHE TESTER\tBRD2\t1500\n"), std::string::npos) << table();
}

}  // namespace
