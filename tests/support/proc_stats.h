// What the kernel tells about a running process, read from /proc: its CPU time (the tick
// counts of /proc/<pid>/stat, and the exact run time of /proc/<pid>/schedstat), its context
// switches, and its memory.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string_view>

namespace support {

struct ProcCpu {
  double stat_seconds = 0;   // utime + stime of /proc/<pid>/stat (clock ticks, 10 ms steps)
  double exact_seconds = 0;  // the time on a CPU of /proc/<pid>/schedstat (nanoseconds)
  std::int64_t voluntary_switches = 0;
  std::int64_t involuntary_switches = 0;
  std::int64_t Switches() const { return voluntary_switches + involuntary_switches; }
};

// nullopt when the process is gone.
std::optional<ProcCpu> ReadProcCpu(pid_t pid);
// True once the process has ended (a zombie not yet reaped, whose figures are final) or is gone.
bool Ended(pid_t pid);
// A "Name:   value kB" field in KiB of /proc/<pid>/status (VmHWM, VmRSS, ...) or of
// /proc/<pid>/smaps_rollup (Pss: the process's share of the pages it maps, shared library
// pages divided among the processes that map them).
std::optional<std::int64_t> ReadKib(pid_t pid, const char* file, std::string_view field);

}  // namespace support
