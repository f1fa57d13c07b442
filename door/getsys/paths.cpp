// Where the drop files are on disk. The configured path is upper case and may come from a BBS
// that thinks in DOS names, while the file system here tells case apart; this file finds the
// file whatever its case and remembers what the readers found, for the write-back.
#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

#include "door/getsys/getsys.h"
#include "door/getsys/readers.h"
#include "door/vantry/numbers.h"
#include "door/vantry/state.h"
#include "text/ascii.h"

namespace door {

namespace {

namespace fs = std::filesystem;

bool Exists(const fs::path& path) {
  std::error_code error;
  return fs::exists(fs::symlink_status(path, error)) && !error;
}

bool IsDirectory(const fs::path& path) {
  std::error_code error;
  return fs::is_directory(path, error);
}

// The entry of `directory` whose name equals `name` without regard to case; the first in name
// order when there are several, so the choice does not depend on the directory's order.
std::string FindIgnoringCase(const fs::path& directory, const std::string& name) {
  std::error_code error;
  fs::directory_iterator it(directory.empty() ? fs::path(".") : directory, error);
  if (error) return std::string();
  const std::string wanted = text::UpperCase(name);
  std::vector<std::string> matches;
  // Stepping with an error code: a directory that fails midway ends the search, never throws.
  for (; !error && it != fs::directory_iterator(); it.increment(error)) {
    std::string candidate = it->path().filename().string();
    if (text::UpperCase(candidate) == wanted) matches.push_back(std::move(candidate));
  }
  if (matches.empty()) return std::string();
  return *std::min_element(matches.begin(), matches.end());
}

struct Resolved {
  std::string configured;
  std::string drop_file;
  std::string pcboard_sys;
};
Resolved resolved;

}  // namespace

std::string ResolvePath(const std::string& path) {
  if (path.empty() || Exists(path)) return path;
  fs::path wanted(path);
  const fs::path relative = wanted.relative_path();
  fs::path found = wanted.root_path();
  for (auto part = relative.begin(); part != relative.end(); ++part) {
    fs::path next = found / *part;
    std::string name = part->string();
    if (!Exists(next) && name != "." && name != ".." && IsDirectory(found.empty() ? "." : found)) {
      std::string match = FindIgnoringCase(found, name);
      if (!match.empty()) next = found / match;
    }
    found = next;
  }
  return found.string();
}

std::string PcboardSysPathFor(const std::string& users_sys_path) {
  std::string base = users_sys_path.size() > 9 ? users_sys_path.substr(0, users_sys_path.size() - 9)
                                               : std::string();
  return base + "PCBOARD.SYS";
}

std::string PcboardDatPathFor(const std::string& pcboard_sys_path) {
  std::string path = text::Trim(pcboard_sys_path);
  return (path.size() > 3 ? path.substr(0, path.size() - 3) : std::string()) + "DAT";
}

void RememberResolvedPaths(const std::string& configured, const std::string& drop_file,
                           const std::string& pcboard_sys) {
  resolved = Resolved{configured, drop_file, pcboard_sys};
}

std::string ResolvedDropFilePath() {
  if (resolved.configured == state.drop_file_path && !resolved.drop_file.empty()) {
    return resolved.drop_file;
  }
  return ResolvePath(state.drop_file_path);
}

std::string ResolvedPcboardSysPath() {
  if (resolved.configured == state.drop_file_path && !resolved.pcboard_sys.empty()) {
    return resolved.pcboard_sys;
  }
  if (ChooseDropFile(state.drop_file_path) == DropFormat::kUsersSys) {
    return ResolvePath(PcboardSysPathFor(state.drop_file_path));
  }
  return ResolvePath(state.drop_file_path);
}

}  // namespace door
