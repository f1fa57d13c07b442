// Sharing files between the nodes of a BBS that run the door at the same time over one folder:
// an exclusive advisory lock held for the length of a read-modify-write, and the atomic
// replacement of a file so that a reader sees either the old or the new contents, never a
// half-written file.
//
// The locks are open-file-description locks (fcntl F_OFD_SETLKW): they belong to the open
// lock file, not to the process, so closing some other descriptor of the same file never drops
// them, and they are honoured over NFS. Which file is locked is the caller's choice:
//   - a file that is only changed in place (the player roster "Users.Dat") is its own lock;
//   - files that are replaced by ReplaceFile cannot be (a rename gives the name a new inode, so
//     a lock on the old one guards nothing), so they share one stable lock file that is never
//     replaced, for example "BRT1.LCK" for the three top-ten files.
// The lock file is created (empty) when it is missing and is left in place afterwards.
//
// A lock held by another process is waited for, never for longer than kLockWaitSeconds: the
// wait tries again and again, and between the tries it passes the time through the LockWait
// the program set, which wakes for the program's own events (the caller hanging up, a signal)
// and may end the wait by throwing. A wait that runs out throws LockTimedOut.
//
// Other failures are thrown as std::system_error carrying the errno of the failed call.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// How long a lock another process holds is waited for. A node holds its locks for the
// milliseconds of one read-modify-write; a lock held this long belongs to a process that is
// stuck or stopped.
inline constexpr double kLockWaitSeconds = 15;

// The lock on `path` was still held by another process after kLockWaitSeconds. Not a
// std::system_error: it passes the frames that turn file errors into error numbers, up to the
// one that can name the file.
struct LockTimedOut : std::runtime_error {
  explicit LockTimedOut(std::string locked_path)
      : std::runtime_error("still locked after the wait: " + locked_path),
        path(std::move(locked_path)) {}
  std::string path;
};

// How a lock wait passes the time between its tries.
class LockWait {
 public:
  virtual ~LockWait() = default;
  // Seconds on the clock the wait's bound is measured by.
  virtual double Now() = 0;
  // Waits at most `seconds`; returns sooner for an event, or throws to give the wait up.
  virtual void Pause(double seconds) = 0;
};
// The program's way of waiting for locks; nullptr (the start): the monotonic clock and plain
// sleeps.
void SetLockWait(LockWait* wait);

class FileLock {
 public:
  // Waits until this process holds the exclusive lock on `lock_path` (created when missing),
  // at most kLockWaitSeconds.
  explicit FileLock(const std::string& lock_path);
  // Releases the lock.
  ~FileLock();
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  FileLock(FileLock&& other) noexcept;
  FileLock& operator=(FileLock&& other) noexcept;

 private:
  int descriptor_ = -1;
};

// Replaces the file at `path` with `bytes`: writes them to a new file in the same folder, flushes
// it to the disk, renames it over `path` and flushes the folder, so that after a crash the file
// holds either its old or its new contents. A replaced file keeps its permission bits; a new one
// gets the usual ones (0666 less the umask). Concurrent writers must hold a lock of their own.
void ReplaceFile(const std::string& path, std::string_view bytes);
// Creates `path`, which must not exist yet, readable and writable by its owner only, holding
// `bytes` flushed to the disk (a secret key). Throws std::system_error (EEXIST when there is
// something at the path, a symbolic link included).
void CreatePrivateFile(const std::string& path, std::string_view bytes);
// ReplaceFile without its flushes, for the many files of one run that a later run makes again
// (the copies of a table sent to every member): a reader sees the old or the new contents, but
// a crash may lose the new ones.
void ReplaceFileUnflushed(const std::string& path, std::string_view bytes);
// Flushes files that ReplaceFileUnflushed wrote, and then their folders, to the disk: many files
// written first and flushed together cost a fraction of one flush each.
void FlushFiles(const std::vector<std::string>& paths);

// ReplaceFile in its two halves, for files that change together: each new file is written and
// flushed beside its path first ("<path>.<pid>.<n>.tmp"), and only then are they renamed into
// place, in the order the caller chooses. A staged file that is never committed is removed
// again; one left behind by a killed process is removed by RemoveStagedLeftovers.
class StagedFile {
 public:
  // `flush`: the file and then its folder go to the disk before the rename and after it.
  StagedFile(const std::string& path, std::string_view bytes, bool flush = true);
  ~StagedFile();
  StagedFile(const StagedFile&) = delete;
  StagedFile& operator=(const StagedFile&) = delete;

  // Renames the new file over the path and flushes the folder.
  void Commit();

 private:
  std::string path_;
  std::string temp_;  // empty once committed
  bool flush_;
};

// The staged files of `path` ("<path>.<digits>.<digits>.tmp") that exist now: a live writer's,
// or what a process killed before its commit left behind.
std::vector<std::string> StagedFilesOf(const std::string& path);
// Removes them. Only safe under the lock that every writer of `path` holds: then none of them
// can belong to a live process.
void RemoveStagedLeftovers(const std::string& path);

// The process number in a staged file's name ("<file>.<pid>.<n>.tmp"); nullopt for any other
// name.
std::optional<long> StagedFileWriter(std::string_view file_name);
// The name of the file a staged file stands in for ("BRT1.BUL.123.4.tmp" -> "BRT1.BUL");
// nullopt for any other name.
std::optional<std::string> StagedFileTarget(std::string_view file_name);
// No process of that number runs now: a staged file of its is a leftover (a live writer's is
// its replacement in progress).
bool WriterGone(long pid);
// Removes the staged files of `path` whose writers are gone: for a file that has no lock of its
// own (a drop file), safe at any time.
void RemoveStagedFilesOfGoneWriters(const std::string& path);

}  // namespace platform
