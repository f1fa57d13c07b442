// The top-ten data file "BRT1.BUL" as the kit reads it: the lines of the file, the list parsed
// from them, a caller's score merged in, and the three files rendered. Every list that parses
// must render, and its rendered data file must parse back to the same list name and names.
// The score merged and the caller's name come from the input's first line, the data file is
// the rest.
#include <algorithm>
#include <string>
#include <vector>

#include "door/vantry/files.h"
#include "door/vantry/kit.h"
#include "door/vantry/topten.h"
#include "fuzz_support.h"

namespace {

std::vector<std::string> LinesOf(const std::string& text) {
  const std::string path = fuzz::WriteScratchFile("BRT1.BUL", text);
  return door::ReadTextLines(path);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::FreshDoor();
  std::string_view input = fuzz::AsText(data, size);
  std::size_t end = input.find('\n');
  const door::TopTenEntry caller = door::ParseTopTenEntry(input.substr(0, end));
  input.remove_prefix(end == std::string_view::npos ? input.size() : end + 1);

  door::TopTenData list;
  const std::vector<std::string> lines = LinesOf(std::string(input));
  const std::vector<std::string> own_files = {"Users.Dat", "PLAYER.HLP", "brawlton.cfg",
                                              "DOOR.SYS"};
  const bool accepted = door::TopTenDataFault(lines, "BRT1", own_files).empty();
  try {
    list = door::ParseTopTenData(lines);
  } catch (const door::RuntimeFault&) {
    fuzz::Require(!accepted, "a list the kit accepts parses");
    return 0;  // too few lines: UpdateTopTen starts such a file afresh
  }
  const door::TopTenData before = list;
  door::MergeTopTen(list.entries, caller.score, caller.name);
  // The coloured list lies in the plain list's folder.
  const std::string coloured = door::ColouredListName(list.list_name);
  const std::size_t slash = list.list_name.rfind('/');
  const std::size_t folder = slash == std::string::npos ? 0 : slash + 1;
  fuzz::Require(coloured.compare(0, folder, list.list_name, 0, folder) == 0 &&
                    coloured.find('/', folder) == std::string::npos,
                "the coloured list lies beside the plain one");
  const door::TopTenFiles files =
      door::RenderTopTen(list, "Brawlton", {1993, 12, 24}, {10, 0, 0, 0});
  fuzz::Require(door::ListShowsRendered(LinesOf(files.plain), files.plain) &&
                    door::ListShowsRendered(LinesOf(files.coloured), files.coloured),
                "a list file as written shows its list");
  const bool plain_name = std::none_of(caller.name.begin(), caller.name.end(), [](char c) {
    return static_cast<unsigned char>(c) < 32 || c == 127;
  });
  if (accepted) {
    fuzz::Require(
        list.list_name.find('/') == std::string::npos && coloured.find('/') == std::string::npos,
        "an accepted list names files in the game folder");
  }
  if (accepted && plain_name) {
    fuzz::Require(door::TopTenDataFault(LinesOf(files.data), "BRT1", own_files).empty(),
                  "a list the kit accepts is rewritten as one it accepts");
  }

  const door::TopTenData again = door::ParseTopTenData(LinesOf(files.data));
  fuzz::Require(again.list_name == list.list_name, "the list file's name survives a rewrite");
  for (int place = 0; place < door::kTopTenPlaces; ++place) {
    fuzz::Require(again.entries[place].name == list.entries[place].name,
                  "every name survives a rewrite");
  }
  // A merge only ever moves entries down or puts the caller in: no name other than the caller's
  // appears that was not on the list before.
  for (const door::TopTenEntry& entry : list.entries) {
    bool known = entry.name == caller.name;
    for (const door::TopTenEntry& old : before.entries) known = known || old.name == entry.name;
    fuzz::Require(known, "a merge invents no name");
  }
  return 0;
}
