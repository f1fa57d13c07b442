// Who is on: one row for each running call (node, player, the way in, since when, and the
// time since the caller last typed), as the server keeps it in its status file for `--who`
// and shows it on the web's /who page. The file is tab-separated text, one call a line,
// sorted by node, the times in seconds since the epoch; whatever reads it takes every field
// as outside text.
#pragma once

#include <ctime>
#include <string>
#include <string_view>
#include <vector>

namespace server {

struct CallRow {
  int node = 0;
  std::string player;
  std::string way_in;  // the listener: "telnet", "ssh", "rlogin", "web"
  std::time_t since = 0;
  std::time_t last_input = 0;
  bool operator==(const CallRow&) const = default;
};

// The status file's text of `rows`, sorted by node.
std::string StatusFileText(std::vector<CallRow> rows);
// The rows of a status file, sorted by node; a line that is not a row is skipped, and a
// control byte in a text field becomes '?'.
std::vector<CallRow> ParseStatusFile(std::string_view text);

// "0:07", "12:30", "1:02:03": hours only when there are any.
std::string IdleText(long long seconds);
// The local time as "2027-01-02 09:41:02".
std::string SinceText(std::time_t when);
// The table `--who` prints (a heading, then a line a call; "(nobody is on)" for none).
std::string WhoListing(const std::vector<CallRow>& rows, std::time_t now);

}  // namespace server
