// Test-only: a library that the end-to-end kill tests preload into the real door
// (LD_PRELOAD=<this library>); it is never linked into the program. It kills the door with
// SIGKILL at one chosen step of a file replacement, so that a test can stop an update at each of
// its steps in turn instead of at a moment left to chance.
//
// BRAWLTON_KILL_FILES names a text that the file name (the part after the last "/") must hold
// for its steps to count, e.g. "BRT1" for the top-ten files; BRAWLTON_KILL_AT_STEP=n kills at
// the n-th counted step. The steps are, for each file: its staged ".tmp" file just created
// (empty), that file about to be renamed into place (written and flushed), and just renamed.
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdarg>
#include <cstdlib>
#include <string_view>

namespace {

std::atomic<long> steps{0};

bool Counted(const char* path) {
  const char* files = std::getenv("BRAWLTON_KILL_FILES");
  if (files == nullptr || *files == '\0' || path == nullptr) return false;
  std::string_view name(path);
  std::size_t slash = name.rfind('/');
  if (slash != std::string_view::npos) name.remove_prefix(slash + 1);
  return name.find(files) != std::string_view::npos;
}

bool Staged(const char* path, int flags) {
  std::string_view name(path == nullptr ? "" : path);
  return (flags & O_CREAT) != 0 && name.size() > 4 && name.substr(name.size() - 4) == ".tmp" &&
         Counted(path);
}

void Step() {
  const char* at = std::getenv("BRAWLTON_KILL_AT_STEP");
  if (at != nullptr && std::atol(at) == ++steps) ::kill(::getpid(), SIGKILL);
}

template <typename Function>
Function Next(const char* name) {
  return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

int OpenThen(const char* path, int flags, mode_t mode) {
  using Open = int (*)(const char*, int, ...);
  static Open open_next = Next<Open>("open");
  int descriptor = open_next(path, flags, mode);
  if (descriptor >= 0 && Staged(path, flags)) Step();
  return descriptor;
}

mode_t ModeOf(int flags, std::va_list arguments) {
  return (flags & (O_CREAT | O_TMPFILE)) != 0 ? static_cast<mode_t>(va_arg(arguments, int)) : 0;
}

}  // namespace

extern "C" {

int open(const char* path, int flags, ...) {
  std::va_list arguments;
  va_start(arguments, flags);
  mode_t mode = ModeOf(flags, arguments);
  va_end(arguments);
  return OpenThen(path, flags, mode);
}

// The same entry under its large-file name.
int open64(const char* path, int flags, ...) __attribute__((alias("open")));

int rename(const char* from, const char* to) {
  using Rename = int (*)(const char*, const char*);
  static Rename rename_next = Next<Rename>("rename");
  const bool counted = Counted(to);
  if (counted) Step();
  int result = rename_next(from, to);
  if (counted && result == 0) Step();
  return result;
}

}  // extern "C"
