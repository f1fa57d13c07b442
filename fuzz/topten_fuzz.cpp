// The top-ten data file "BRT1.BUL" as the kit reads it: the lines of the file, the list parsed
// from them, a caller's score merged in, and the three files rendered. Every list that parses
// must render, and its rendered data file must parse back to the same list name and names.
// The score merged and the caller's name come from the input's first line, the data file is
// the rest.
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
  try {
    list = door::ParseTopTenData(LinesOf(std::string(input)));
  } catch (const door::RuntimeFault&) {
    return 0;  // too few lines: UpdateTopTen starts such a file afresh
  }
  const door::TopTenData before = list;
  door::MergeTopTen(list.entries, caller.score, caller.name);
  door::ColouredListName(list.list_name);
  const door::TopTenFiles files =
      door::RenderTopTen(list, "Brawlton", {1993, 12, 24}, {10, 0, 0, 0});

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
