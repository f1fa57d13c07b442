// The status file of the running calls and the `--who` table.
#include "server/who.h"

#include <algorithm>
#include <cstdio>

namespace server {
namespace {

// Turns the running calls into lines of tab-separated text and back, and lays them out as a table.
// StatusFileText and ParseStatusFile must agree on the order and number of the fields; both pass
// the names through Field and sort by node. IdleText and SinceText give the times their form for
// WhoListing and for the web page alike.
constexpr int kFields = 5;

std::string Field(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    // A tab or line feed in a name would shift the fields or split the line: "A\tB" becomes "A?B".
    // Without the cast, bytes from 0x80 up would be negative where char is signed and be replaced
    // too.
    if (static_cast<unsigned char>(c) < 0x20 || c == '\x7f') c = '?';
  }
  return out;
}

bool Number(std::string_view text, long long& value) {
  // Eighteen digits always fit a long long, so the sum below cannot overflow. Signs and blanks are
  // refused; after false, `value` may hold a part of the number.
  if (text.empty() || text.size() > 18) return false;
  value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  return true;
}

void SortByNode(std::vector<CallRow>& rows) {
  std::stable_sort(rows.begin(), rows.end(),
                   [](const CallRow& a, const CallRow& b) { return a.node < b.node; });
}

}  // namespace

std::string StatusFileText(std::vector<CallRow> rows) {
  SortByNode(rows);
  std::string text;
  for (const CallRow& row : rows) {
    text += std::to_string(row.node) + "\t" + Field(row.player) + "\t" + Field(row.way_in) + "\t" +
            std::to_string(row.since) + "\t" + std::to_string(row.last_input) + "\n";
  }
  return text;
}

std::vector<CallRow> ParseStatusFile(std::string_view text) {
  std::vector<CallRow> rows;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // A last line without a line feed takes all that is left; npos + 1 would wrap to 0 and the
    // loop would never end.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    std::string_view fields[kFields];
    int count = 0;
    for (; count < kFields; ++count) {
      const std::size_t tab = line.find('\t');
      fields[count] = line.substr(0, tab);
      if (tab == std::string_view::npos) {
        line = {};
        // The break skips the loop's own increment, so the last field is counted here: four fields
        // give 4, and the line is dropped.
        ++count;
        break;
      }
      line.remove_prefix(tab + 1);
    }
    long long node = 0, since = 0, last_input = 0;
    // Text left after the fifth field's tab rejects the line. A bad line is skipped alone and the
    // rest still count. The node's limit keeps the cast to int in range.
    if (count != kFields || !line.empty() || !Number(fields[0], node) ||
        !Number(fields[3], since) || !Number(fields[4], last_input) || node > 99999) {
      continue;
    }
    rows.push_back(CallRow{static_cast<int>(node), Field(fields[1]), Field(fields[2]),
                           static_cast<std::time_t>(since), static_cast<std::time_t>(last_input)});
  }
  SortByNode(rows);
  return rows;
}

std::string IdleText(long long seconds) {
  // A last input later than `now` shows as 0:00. Otherwise 75 gives 1:15 and 3725 gives 1:02:05.
  if (seconds < 0) seconds = 0;
  char text[32];
  if (seconds >= 3600) {
    std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", seconds / 3600, seconds / 60 % 60,
                  seconds % 60);
  } else {
    std::snprintf(text, sizeof text, "%lld:%02lld", seconds / 60, seconds % 60);
  }
  return text;
}

std::string SinceText(std::time_t when) {
  char stamp[32] = "";
  std::tm local{};
  // Local time of the machine; if it cannot be worked out, the text stays empty.
  if (localtime_r(&when, &local) != nullptr) {
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
  }
  return stamp;
}

std::string WhoListing(const std::vector<CallRow>& rows, std::time_t now) {
  const auto line = [](std::string_view node, std::string_view player, std::string_view way_in,
                       std::string_view since, std::string_view idle) {
    const auto padded = [](std::string_view text, std::size_t width) {
      std::string out(text);
      // Pads but never cuts: a longer name pushes the rest of its row to the right.
      out.resize(std::max(out.size(), width), ' ');
      return out + " ";
    };
    return padded(node, 5) + padded(player, 25) + padded(way_in, 7) + padded(since, 19) +
           std::string(idle) + "\n";
  };
  std::string text = line("Node", "Player", "Way in", "Since", "Idle");
  for (const CallRow& row : rows) {
    text += line(std::to_string(row.node), row.player, row.way_in, SinceText(row.since),
                 IdleText(static_cast<long long>(now - row.last_input)));
  }
  if (rows.empty()) text += "(nobody is on)\n";
  return text;
}

}  // namespace server
