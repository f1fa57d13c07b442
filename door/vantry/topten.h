// The top-ten list of the game's best scores: its entries, the data file that keeps them
// ("BRT1.BUL"), the plain and the coloured list files made from them, and the merge of a
// caller's score. These are the pure parts behind UpdateTopTen and OfferTopTen (vantry.h,
// topten_files.cpp): all but ReplaceTopTenFiles touch no file, and none touches a screen.
//
// Data file: line 1 names the plain list file, lines 2 to 11 are entries 1 to 10 as
// "score,name". Every file is text with CR LF line ends.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"

namespace door {

inline constexpr int kTopTenPlaces = 10;
inline constexpr std::string_view kFreeName = "NO NAME";

struct TopTenEntry {
  double score = 0;
  std::string name = std::string(kFreeName);
  bool operator==(const TopTenEntry&) const = default;
};
using TopTenList = std::array<TopTenEntry, kTopTenPlaces>;

struct TopTenData {
  std::string list_name;  // the plain list file
  TopTenList entries{};
};

// The three file names that belong to a door: `door_id` trimmed + ".BUL", + ".LCK" (the lock
// that every read-modify-write of the top-ten files holds; it is never replaced).
std::string TopTenDataName(std::string_view door_id);
std::string TopTenLockName(std::string_view door_id);

// One entry line of the data file: the number before the first comma (blanks ignored, 0 when
// there is none) and everything after that comma, blanks and further commas included. A line
// without a comma gives score 0 and an empty name.
TopTenEntry ParseTopTenEntry(std::string_view line);
// Line 1 and entries 1 to 10 from the lines of a data file; later lines are ignored. Throws
// RuntimeFault 62 when there are fewer than 11 lines.
TopTenData ParseTopTenData(const std::vector<std::string>& lines);
// Why `name` (line 1 of a data file) cannot name the plain list file, or "" when it can. The
// two list files are replaced whole, so they must be files of their own in the game folder: a
// bare file name (no folder part, not "." or ".."), and neither it nor the coloured list's
// name one of the door's own files, compared without regard to case: the data file and the
// lock of `door_id`, the error log, a drop file of a format the door reads, a configuration
// file ("*.cfg"), or one of `own_files` (the game's roster and help file; a call's own
// configuration and drop file by their file names).
std::string ListFileNameFault(std::string_view name, std::string_view door_id,
                              const std::vector<std::string>& own_files);
// Why the lines of a data file are no list the kit can use, or "" when they are one: fewer
// than 11 lines, no list file name on line 1 or one ListFileNameFault refuses, or a control
// character (codes 0-31 and 127) on lines 1 to 11, which the kit never writes and which must
// never reach a caller's screen.
std::string TopTenDataFault(const std::vector<std::string>& lines, std::string_view door_id,
                            const std::vector<std::string>& own_files);
// The lines of a data file as the kit creates it: `door_id` + ".BLT" and ten "0,NO NAME".
std::vector<std::string> FreshTopTenLines(std::string_view door_id);

// Merges `score` for `user_name` (compared exactly) into `list`. A score equal to a listed one
// ranks below it; an own entry of equal or higher score is kept as it is; an own lower entry
// is the place that the moves free, otherwise the tenth. Returns whether the list changed.
bool MergeTopTen(TopTenList& list, double score, std::string_view user_name);

// The coloured list file's name from the plain one's ("BRT1.BLT" -> "BRT1G.BLT"). Given a
// path, only its file-name part, after the last "/", is cut and marked, so the coloured file
// lies beside the plain one ("/srv/x/list.txt" -> "/srv/x/listG.txt").
std::string ColouredListName(std::string_view plain_name);
// A score in four places, right-aligned; one of more than four characters is written whole
// with "%" in front ("%10000").
std::string ScoreField(double score);
// "Last updated on MM-DD-YYYY at HH:MM".
std::string UpdateText(const platform::CalendarDate& date, const platform::TimeOfDay& time);

// One data-file line: the kit's number text of the score, ",", the name (" 0 ,NO NAME").
std::string TopTenDataLine(const TopTenEntry& entry);
// The plain list's line(s) for entry `place` (1-10): the rank text " n. name" from column 11
// (column 10 for place 10), the score in columns 60-63. When the rank text reaches column 60
// the score cannot follow on that line: the entry then takes two lines, the rank text alone
// and then the score at column 60 of the next line (so such a list is longer than 14 lines).
std::vector<std::string> PlainEntryLines(int place, const TopTenEntry& entry);
// The coloured list's line for entry `place`.
std::string ColouredEntryLine(int place, const TopTenEntry& entry);

// The whole contents of the three files, CR LF ended, for `data` under `program_title`, with
// the update line of `date` and `time`.
struct TopTenFiles {
  std::string data;
  std::string plain;
  std::string coloured;
};
TopTenFiles RenderTopTen(const TopTenData& data, std::string_view program_title,
                         const platform::CalendarDate& date, const platform::TimeOfDay& time);
// Whether the lines of a list file as read show what `rendered` (that list file as
// RenderTopTen makes it) shows, the update line aside: no line missing, none added, none other.
bool ListShowsRendered(const std::vector<std::string>& lines, std::string_view rendered);

// Moves a damaged data file aside to "<name>.YYYYMMDD-HHMMSS" of `date` and `time` (a further
// "-n" when that is taken), for the sysop to look at, and returns the new name. Throws
// std::system_error.
std::string KeepDataFileAside(const std::string& data_name, const platform::CalendarDate& date,
                              const platform::TimeOfDay& time);

// Replaces the three files with `files`, the way every writer of them holds to under the lock
// (topten_files.cpp says why): all three staged first, then the data file `data_name` renamed
// into place, then the plain list `list_name` and the coloured one. Throws std::system_error.
void ReplaceTopTenFiles(const std::string& data_name, const std::string& list_name,
                        const TopTenFiles& files);

}  // namespace door
