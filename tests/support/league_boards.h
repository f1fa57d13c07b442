// Three boards of one Brawlton League for the league's end-to-end tests: the hub HUB1 and the
// members BRD2 and BRD3, each a play folder of its own (the door's folder) with an inbound
// folder beside its files, joined with the real brawlton-sysop as their sysops would: init on
// each board, the key lines passed on, add-member on the hub. Files travel between the
// inbounds directly (plain folders) or through binkd's outbounds at the FTN addresses
// 99:1/1 (the hub), 99:1/2 and 99:1/3.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "support/play_folder.h"
#include "support/run_command.h"

namespace support {

struct LeagueBoard {
  std::string tag;
  std::string address;  // its FTN address
  PlayFolder folder;
  std::filesystem::path inbound() const { return folder.PathOf("inbound"); }
  std::filesystem::path outbound() const { return folder.PathOf("outbound"); }
};

// The real tool in the board's folder: its exit code and what it printed (errors too).
Finished LeagueSysop(const LeagueBoard& board, const std::vector<std::string>& args);

class LeagueBoards {
 public:
  enum class Transport { kFolders, kBinkd };
  explicit LeagueBoards(Transport transport);

  LeagueBoard hub{"HUB1", "99:1/1", {}};
  LeagueBoard brd2{"BRD2", "99:1/2", {}};
  LeagueBoard brd3{"BRD3", "99:1/3", {}};
  // The join's problems, one a line; empty when every step went well.
  std::string problems;
};

// A heavy caller `name` plays one call of the real door in `board`'s folder and wins (calls
// are played until one is won, a few at most). Whether one was won.
bool WinOneCall(const LeagueBoard& board, const std::string& name);

}  // namespace support
