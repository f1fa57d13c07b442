// The three boards' folders and their joining through the real tool.
#include "support/league_boards.h"

#include <memory>

#include "support/caller_script.h"
#include "support/door_call.h"

namespace support {
namespace {

std::string KeyLineOf(const Finished& init) {
  // The key line is the last line init prints.
  std::string output = init.output;
  while (!output.empty() && output.back() == '\n') output.pop_back();
  return output.substr(output.rfind('\n') + 1);
}

}  // namespace

Finished LeagueSysop(const LeagueBoard& board, const std::vector<std::string>& args) {
  std::string command = text::ShellWord(BRAWLTON_SYSOP_BINARY) + " --dir " +
                        text::ShellWord(board.folder.path().string()) + " --init";
  for (const std::string& arg : args) command += " " + text::ShellWord(arg);
  return RunCommand(command);
}

LeagueBoards::LeagueBoards(Transport transport) {
  const bool binkd = transport == Transport::kBinkd;
  for (LeagueBoard* board : {&hub, &brd2, &brd3}) {
    std::filesystem::create_directories(board->inbound());
    std::filesystem::create_directories(board->outbound());
  }
  auto route = [&](const LeagueBoard& to) { return binkd ? to.address : to.inbound().string(); };
  auto step = [&](const LeagueBoard& board, const std::vector<std::string>& args) {
    Finished done = LeagueSysop(board, args);
    if (done.status != 0) problems += board.tag + ": " + done.output;
    return done;
  };
  std::vector<std::string> hub_init = {
      "league", "init", "--tag", hub.tag, "--hub", "--inbound", hub.inbound().string()};
  if (binkd) hub_init.insert(hub_init.end(), {"--outbound", hub.outbound().string()});
  const std::string hub_key = KeyLineOf(step(hub, hub_init));
  for (LeagueBoard* member : {&brd2, &brd3}) {
    std::vector<std::string> init = {
        "league", "init",      "--tag",    member->tag, "--hub-key",
        hub_key,  "--send-to", route(hub), "--inbound", member->inbound().string()};
    if (binkd) init.insert(init.end(), {"--outbound", member->outbound().string()});
    const std::string key = KeyLineOf(step(*member, init));
    step(hub, {"league", "add-member", key, "--send-to", route(*member)});
  }
}

bool WinOneCall(const LeagueBoard& board, const std::string& name) {
  board.folder.CopyHelpFile();
  DoorSys caller;
  caller.user_name = name;
  board.folder.WriteCall(caller);
  for (int attempt = 0; attempt < 3; ++attempt) {
    std::unique_ptr<DoorCall> call = DoorCall::Start(board.folder.path());
    Walker walker(*call, 40);
    const bool walked = walker.Walk(HeavyRoad("n"));
    const bool won = walked && walker.fights() > 0 && walker.won();
    call->WaitExit(15);
    if (won) return true;
  }
  return false;
}

}  // namespace support
