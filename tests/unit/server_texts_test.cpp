// The server's own texts: counts whose nouns agree with their numbers, and who is on (the
// status file that `--who` reads back, its idle times and its table).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "server/who.h"
#include "server/wording.h"

namespace {

// Zero reads as "no calls" with the plural, and 11 ends in 1 but still takes the plural, so a rule
// that went by the last digit would fail here.
TEST(ServerTexts, CountsAgreeWithTheirNouns) {
  const struct {
    long long count;
    std::string counted;
  } calls[] = {{0, "no calls"}, {1, "1 call"}, {2, "2 calls"}, {11, "11 calls"}};
  for (const auto& c : calls) EXPECT_EQ(server::Counted(c.count, "call", "calls"), c.counted);

  // With one node the sentence changes its subject and its verb, and leaves the number out.
  const struct {
    int nodes;
    std::string busy;
  } busy[] = {{1, "The only node is busy. Please call again later."},
              {2, "All 2 nodes are busy. Please call again later."},
              {4, "All 4 nodes are busy. Please call again later."}};
  for (const auto& c : busy) EXPECT_EQ(server::NodesBusyText(c.nodes), c.busy);

  EXPECT_EQ(server::StoppingLogText(0), "stopping: no calls to end");
  EXPECT_EQ(server::StoppingLogText(1), "stopping: 1 call to end");
  EXPECT_EQ(server::StoppingLogText(3), "stopping: 3 calls to end");
}

// 3723 seconds are 1 hour, 2 minutes and 3 seconds. Minutes get a leading zero only behind an
// hour, so 60 seconds is "1:00". A negative time shows as zero.
TEST(ServerTexts, IdleTimesShowHoursOnlyWhenThereAreAny) {
  const struct {
    long long seconds;
    std::string text;
  } cases[] = {{0, "0:00"},     {7, "0:07"},       {60, "1:00"}, {750, "12:30"},
               {3599, "59:59"}, {3723, "1:02:03"}, {-5, "0:00"}};
  for (const auto& c : cases) EXPECT_EQ(server::IdleText(c.seconds), c.text) << c.seconds;
}

TEST(ServerTexts, TheStatusFileComesBackSortedByNodeWithItsFieldsAsText) {
  // The nodes go in as 3, 1, 2, so the rows must come back in the order 1, 2, 0 of this list.
  const std::vector<server::CallRow> rows = {{3, "Third", "ssh", 100, 150},
                                             {1, "First", "telnet", 200, 260},
                                             {2, "Second", "web", 300, 300}};
  const std::string text = server::StatusFileText(rows);
  EXPECT_EQ(text.substr(0, text.find('\n')), "1\tFirst\ttelnet\t200\t260");
  const std::vector<server::CallRow> back = server::ParseStatusFile(text);
  ASSERT_EQ(back.size(), 3u);
  EXPECT_EQ(back[0], rows[1]);
  EXPECT_EQ(back[1], rows[2]);
  EXPECT_EQ(back[2], rows[0]);

  // What is not a row is passed over; a control byte in a name is shown as '?'.
  const std::vector<server::CallRow> read = server::ParseStatusFile(
      "2\tB\x1b[2J\tssh\t1\t2\n"
      "x\tNot a node\ttelnet\t1\t2\n"
      "1\tToo\tfew\t1\n"
      "4\tToo\tmany\t1\t2\t3\n"
      "5\tNegative\tweb\t-1\t2\n"
      "\n"
      "1\tLast line\tweb\t10\t20");
  // Two of the seven lines are rows. The reader sorts for itself: node 1 stands on the last line,
  // which has no line end, and still comes first.
  ASSERT_EQ(read.size(), 2u);
  EXPECT_EQ(read[0], (server::CallRow{1, "Last line", "web", 10, 20}));
  EXPECT_EQ(read[1].player, "B?[2J");
}

TEST(ServerTexts, WhoShowsNodePlayerWayInSinceAndIdle) {
  // Idle is the time given, 2000, less a row's last field: 10 seconds for Jane Doe, and 1000
  // seconds, or 16:40, for Bo.
  const std::string listing = server::WhoListing(
      server::ParseStatusFile("2\tBo\tweb\t1000\t1000\n1\tJane Doe\ttelnet\t1000\t1990\n"), 2000);
  const std::string since = server::SinceText(1000);
  EXPECT_EQ(listing,
            "Node  Player                    Way in  Since               Idle\n"
            "1     Jane Doe                  telnet  " +
                since +
                " 0:10\n"
                "2     Bo                        web     " +
                since + " 16:40\n");
  // The header is the same in both listings, so the place where it ends in the full one also cuts
  // it off the empty one.
  EXPECT_EQ(server::WhoListing({}, 0).substr(listing.find('\n') + 1), "(nobody is on)\n");
}

}  // namespace
