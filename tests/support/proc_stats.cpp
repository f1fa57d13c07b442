// Parsing /proc/<pid>/stat, schedstat, status and smaps_rollup.
#include "support/proc_stats.h"

#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

namespace support {
namespace {

std::optional<std::string> Slurp(pid_t pid, const char* name) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/" + name);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::optional<std::int64_t> StatusNumber(const std::string& status, std::string_view field) {
  std::istringstream lines(status);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.size() > field.size() && line.compare(0, field.size(), field) == 0 &&
        line[field.size()] == ':') {
      return std::stoll(line.substr(field.size() + 1));
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<ProcCpu> ReadProcCpu(pid_t pid) {
  std::optional<std::string> stat = Slurp(pid, "stat");
  std::optional<std::string> schedstat = Slurp(pid, "schedstat");
  std::optional<std::string> status = Slurp(pid, "status");
  if (!stat || !schedstat || !status) return std::nullopt;
  ProcCpu cpu;
  // The fields after the command name (which may hold blanks) in parentheses; utime and stime
  // are fields 14 and 15 of the line, the 12th and 13th after the name.
  std::size_t close = stat->rfind(')');
  if (close == std::string::npos) return std::nullopt;
  std::istringstream fields(stat->substr(close + 2));
  std::string skip;
  for (int i = 0; i < 11; ++i) fields >> skip;
  long long utime = 0, stime = 0;
  fields >> utime >> stime;
  cpu.stat_seconds = static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
  long long run_ns = 0;
  std::istringstream(*schedstat) >> run_ns;
  cpu.exact_seconds = static_cast<double>(run_ns) / 1e9;
  cpu.voluntary_switches = StatusNumber(*status, "voluntary_ctxt_switches").value_or(0);
  cpu.involuntary_switches = StatusNumber(*status, "nonvoluntary_ctxt_switches").value_or(0);
  return cpu;
}

bool Ended(pid_t pid) {
  std::optional<std::string> stat = Slurp(pid, "stat");
  if (!stat) return true;
  std::size_t close = stat->rfind(')');
  return close == std::string::npos || close + 2 >= stat->size() || (*stat)[close + 2] == 'Z';
}

std::optional<std::int64_t> ReadKib(pid_t pid, const char* file, std::string_view field) {
  std::optional<std::string> text = Slurp(pid, file);
  if (!text) return std::nullopt;
  return StatusNumber(*text, field);
}

}  // namespace support
