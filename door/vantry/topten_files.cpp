// The top-ten files on disk and the kit operations on them: UpdateTopTen, OfferTopTen and
// CheckTopTen (the champion screen's look at the list at the start of a call).
//
// Several nodes may play at once in one folder. Every operation holds the lock file
// "<door_id>.LCK" from reading the data file until it has written what it writes, and every
// file is replaced whole (a staged new file, renamed over the old), so that another node reads
// either the old or the new file, never half of one. No check point runs while the lock is
// held: a sysop's chat or shell must not keep the other nodes waiting.
//
// The data file "BRT1.BUL" is the authority; the plain and coloured lists are made from it. An
// update stages all three new files and then renames the data file into place first, the two
// lists after it. So at any moment a kill can come, the data file holds a whole list, the old
// one (the kill came before its rename) or the new one (after), and the lists show it or an
// older list. Whoever takes the lock next removes the staged files left by the killed process
// (none of them can belong to a live one, since all writers hold the lock) and rewrites any
// list that does not show what the data file holds; and every call looks when its champion
// screen shows, taking the lock to mend what it finds out of order. The three files thus agree
// again before anyone reads them, and a win is never shown and then lost: once on the list it
// is in the data file that every later update starts from. (The roster holds the win before
// the update starts, so the list is never ahead of it either.)
//
// A damaged list heals instead of ending call after call: a data file that is missing or
// shorter than 10 bytes is started afresh; one that cannot be read as a list is kept aside
// under a dated name for the sysop, noted in VANTRY.ERR, and started afresh; a missing or
// stale list file is written anew from the data file.
#include <filesystem>
#include <optional>
#include <system_error>

#include "door/vantry/files.h"
#include "door/vantry/numbers.h"
#include "door/vantry/topten.h"
#include "door/vantry/vantry.h"
#include "platform/file_lock.h"
#include "text/ascii.h"

namespace door {
namespace {

// The platform's file errors as the kit's run-time errors.
template <typename Action>
void AsRuntimeFault(Action action) {
  try {
    action();
  } catch (const std::system_error& error) {
    throw RuntimeFault{ErrorNumberFromErrno(error.code().value()), 0};
  }
}

TopTenFiles RenderNow(const TopTenData& data) {
  // The date and time are read once, for the update line of both lists.
  platform::TimeOfDay now = kit.io.clock->Now();
  platform::CalendarDate today = kit.io.clock->Today();
  return RenderTopTen(data, state.program_title, today, now);
}

void WriteTopTenFiles(const std::string& data_name, const TopTenData& data) {
  ReplaceTopTenFiles(data_name, data.list_name, RenderNow(data));
}

// Whether the list file at `path` shows `rendered`, the update line aside. A path that names no
// plain file is a fault of its own, not a list to rewrite.
bool ListShows(const std::string& path, std::string_view rendered) {
  if (FileMissing(path) != 0) return false;
  return ListShowsRendered(ReadTextLines(path, kMaxShownBytes), rendered);
}

// Rewrites both lists from `data` unless both already show it.
void HealListFiles(const TopTenData& data) {
  TopTenFiles files = RenderNow(data);
  std::string coloured_name = ColouredListName(data.list_name);
  if (ListShows(data.list_name, files.plain) && ListShows(coloured_name, files.coloured)) return;
  platform::StagedFile staged_plain(data.list_name, files.plain);
  platform::StagedFile staged_coloured(coloured_name, files.coloured);
  staged_plain.Commit();
  staged_coloured.Commit();
}

// The files of this call that no list file may be written over: the game's own, and the
// configuration and drop file by their file names.
std::vector<std::string> CallsOwnFiles() {
  std::vector<std::string> own = kit.game_files;
  for (const std::string& path : {text::Trim(kit.command_line), state.drop_file_path}) {
    own.push_back(std::filesystem::path(path).filename().string());
  }
  return own;
}

// The data file as the list that this call goes on with, under the lock. `fresh` tells that a
// fresh list was started, which no file holds yet; `note` what VANTRY.ERR is to say of a data
// file kept aside (written once the lock is let go, so that no node waits on the log's lock
// while holding this one). The staged files of killed updates go.
TopTenData LoadTopTen(const std::string& data_name, bool& fresh, std::string& note) {
  platform::RemoveStagedLeftovers(data_name);
  long long size = FileSize(data_name);
  // Something that is no plain file: reading it gives its fault; it is never replaced.
  if (size < 0 && FileMissing(data_name) == 0) ReadTextLines(data_name);
  std::vector<std::string> lines;
  fresh = size < 10;  // missing, or too short to be a list
  if (!fresh) {
    lines = ReadTextLines(data_name, kMaxShownBytes);
    std::string fault = TopTenDataFault(lines, state.door_id, CallsOwnFiles());
    if (!fault.empty()) {
      std::string aside = KeepDataFileAside(data_name, kit.io.clock->Today(), kit.io.clock->Now());
      note = data_name + " " + fault + "; kept as " + aside + ", a fresh list started";
      fresh = true;
    }
  }
  if (fresh) lines = FreshTopTenLines(state.door_id);
  TopTenData data = ParseTopTenData(lines);
  platform::RemoveStagedLeftovers(data.list_name);
  platform::RemoveStagedLeftovers(ColouredListName(data.list_name));
  return data;
}

// The three files made whole and consistent, under the lock; the list they hold.
TopTenData HealTopTen(const std::string& data_name, std::string& note) {
  bool fresh = false;
  TopTenData data = LoadTopTen(data_name, fresh, note);
  if (fresh) {
    WriteTopTenFiles(data_name, data);
  } else {
    HealListFiles(data);
  }
  return data;
}

// The list, when the three files agree with each other and no staged file of theirs is about;
// nullopt when something may need mending (or a file fault awaits the mending's report). A
// look without the lock may catch another node's update half done: that, too, is then looked
// at again under the lock.
std::optional<TopTenData> TopTenInOrder(const std::string& data_name) {
  try {
    if (FileSize(data_name) < 10) return std::nullopt;
    std::vector<std::string> lines = ReadTextLines(data_name, kMaxShownBytes);
    if (!TopTenDataFault(lines, state.door_id, CallsOwnFiles()).empty()) return std::nullopt;
    TopTenData data = ParseTopTenData(lines);
    const std::string coloured_name = ColouredListName(data.list_name);
    for (const std::string& path : {data_name, data.list_name, coloured_name}) {
      if (!platform::StagedFilesOf(path).empty()) return std::nullopt;
    }
    TopTenFiles files = RenderNow(data);
    if (!ListShows(data.list_name, files.plain) || !ListShows(coloured_name, files.coloured)) {
      return std::nullopt;
    }
    return data;
  } catch (const RuntimeFault&) {
    return std::nullopt;
  }
}

}  // namespace

std::string KeepDataFileAside(const std::string& data_name, const platform::CalendarDate& date,
                              const platform::TimeOfDay& time) {
  std::string dated = data_name + "." + std::to_string(date.year) + TwoDigits(date.month) +
                      TwoDigits(date.day) + "-" + TwoDigits(time.hours) + TwoDigits(time.minutes) +
                      TwoDigits(time.seconds);
  std::string aside = dated;
  for (int n = 2; FileMissing(aside) == 0; ++n) aside = dated + "-" + std::to_string(n);
  std::filesystem::rename(data_name, aside);
  return aside;
}

void ReplaceTopTenFiles(const std::string& data_name, const std::string& list_name,
                        const TopTenFiles& files) {
  platform::StagedFile staged_data(data_name, files.data);
  platform::StagedFile staged_plain(list_name, files.plain);
  platform::StagedFile staged_coloured(ColouredListName(list_name), files.coloured);
  staged_data.Commit();
  staged_plain.Commit();
  staged_coloured.Commit();
}

void UpdateTopTen(double score) {
  // No check point before the update: a match just won has already added to the roster, and a
  // caller who hangs up on the win screen must still find that score on the list.
  std::string data_name = TopTenDataName(state.door_id);
  std::string note;
  AsRuntimeFault([&] {
    platform::FileLock lock(TopTenLockName(state.door_id));
    bool fresh = false;
    TopTenData data = LoadTopTen(data_name, fresh, note);
    state.top_ten_list_name = data.list_name;
    MergeTopTen(data.entries, score, state.user_name);
    WriteTopTenFiles(data_name, data);
  });
  if (!note.empty()) AppendErrorLogNote(note);
  CheckPoint();
}

void CheckTopTen() {
  std::string data_name = TopTenDataName(state.door_id);
  // Almost every call finds the files in order, and sees it without the lock: a call's start
  // then never waits for another node's update, nor needs a folder it may write to.
  if (std::optional<TopTenData> data = TopTenInOrder(data_name)) {
    state.top_ten_list_name = data->list_name;
    return;
  }
  std::string note;
  AsRuntimeFault([&] {
    platform::FileLock lock(TopTenLockName(state.door_id));
    state.top_ten_list_name = HealTopTen(data_name, note).list_name;
  });
  if (!note.empty()) AppendErrorLogNote(note);
}

void OfferTopTen() {
  ClearScreen();
  Print("                Would you like to see the Top Ten List? [Y/n] > ",
        {.foreground = 14, .row = 11, .column = 1});
  GetInput(1, 0);
  if (text::UpperCase(state.input_text) == "N") return;

  std::string data_name = TopTenDataName(state.door_id);
  bool damaged = false;
  std::vector<std::string> lines;
  std::string note;
  AsRuntimeFault([&] {
    platform::FileLock lock(TopTenLockName(state.door_id));
    if (FileMissing(data_name) == 0) {
      long long size = FileSize(data_name);
      if (size >= 0 && size < 10) {
        damaged = true;
        std::error_code error;
        std::filesystem::remove(data_name, error);
        if (error) throw RuntimeFault{ErrorNumberFromErrno(error.value()), 0};
        return;
      }
      state.top_ten_list_name = HealTopTen(data_name, note).list_name;
    }
    // Without a data file, the list of this call's last update.
    lines = ReadTextLines(state.top_ten_list_name, kMaxShownBytes);
  });
  if (!note.empty()) AppendErrorLogNote(note);
  if (damaged) {
    NewLines(2);
    Print("Sorry, couldn't find the Top Ten List!",
          {.foreground = 12, .beep = true, .line_end = true, .centre = true});
    PressEnter();
    return;
  }

  ClearScreen();
  // The colours of the coloured list file: title, update line, rules, first place, the rest.
  static constexpr std::array<int, 14> kLineColours{15, 10, 14, 12, 11, 11, 11,
                                                    11, 11, 11, 11, 11, 11, 14};
  for (std::size_t number = 1; number <= kLineColours.size(); ++number) {
    Print(LineAt(lines, number), {.foreground = kLineColours[number - 1], .line_end = true});
  }
  PressEnter();
}

}  // namespace door
