// The title and champion screens: fixed art printed centred a line a row, and the champion's
// name read from the top-ten data file.
#include "game/lifting1/title.h"

#include <string>
#include <vector>

#include "door/vantry/files.h"
#include "door/vantry/kit.h"
#include "door/vantry/vantry.h"
#include "game/lifting1/art.h"

namespace game {
namespace {

void Centred(std::string_view text, int colour, int row) {
  door::Print(text, {.foreground = colour, .row = row, .line_end = true, .centre = true});
}

}  // namespace

void ShowTitle() {
  door::ClearScreen();
  int row = 1;
  for (const std::string& line : TitleLogo()) Centred(line, 9, row++);
  Centred("Brawlton", 12, 9);
  row = 11;
  for (int i = 0; i < 4; ++i) {
    Centred(TitleFrameSide(), 15, row++);
    if (i < 3) Centred(TitleFrameRule(), 15, row++);
  }
  Centred(TitleFrameSolid(), 15, row++);
  for (const std::string& line : TitleCredits()) Centred(line, 15, row++);
  Centred(TitleFrameSolid(), 15, row);
  door::Delay(8);
}

std::string ChampionName(std::string_view data_file) {
  std::size_t field = 0;
  std::size_t i = 0;
  while (field < 2) {
    if (i >= data_file.size()) throw door::RuntimeFault{62, 0};
    char c = data_file[i++];
    if (c == ',') {
      ++field;
    } else if (c == '\r' || c == '\n') {
      if (c == '\r' && i < data_file.size() && data_file[i] == '\n') ++i;
      ++field;
    }
  }
  while (i < data_file.size() && data_file[i] == ' ') ++i;
  if (i >= data_file.size()) throw door::RuntimeFault{62, 0};
  std::size_t end = data_file.find_first_of(",\r\n", i);
  return std::string(data_file.substr(i, end == std::string_view::npos ? end : end - i));
}

void ShowChampion() {
  std::string path(kTopTenDataFile);
  // A fresh play folder has no list before its first match: the kit starts it (and heals one
  // that a killed update or a damaged file left).
  door::CheckTopTen();
  std::vector<std::uint8_t> bytes = door::ReadBytes(path, door::kMaxShownBytes);
  std::string name =
      ChampionName(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  door::ClearScreen();
  Centred(name, 9, 4);
  Centred("is the...", 7, 5);
  int row = 7;
  for (const std::string& line : ChampionBelt()) Centred(line, 12, row++);
  door::Delay(6);
}

}  // namespace game
