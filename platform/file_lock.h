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
// Failures are thrown as std::system_error carrying the errno of the failed call.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform {

class FileLock {
 public:
  // Waits until this process holds the exclusive lock on `lock_path` (created when missing).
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

// ReplaceFile in its two halves, for files that change together: each new file is written and
// flushed beside its path first ("<path>.<pid>.<n>.tmp"), and only then are they renamed into
// place, in the order the caller chooses. A staged file that is never committed is removed
// again; one left behind by a killed process is removed by RemoveStagedLeftovers.
class StagedFile {
 public:
  StagedFile(const std::string& path, std::string_view bytes);
  ~StagedFile();
  StagedFile(const StagedFile&) = delete;
  StagedFile& operator=(const StagedFile&) = delete;

  // Renames the new file over the path and flushes the folder.
  void Commit();

 private:
  std::string path_;
  std::string temp_;  // empty once committed
};

// The staged files of `path` ("<path>.<digits>.<digits>.tmp") that exist now: a live writer's,
// or what a process killed before its commit left behind.
std::vector<std::string> StagedFilesOf(const std::string& path);
// Removes them. Only safe under the lock that every writer of `path` holds: then none of them
// can belong to a live process.
void RemoveStagedLeftovers(const std::string& path);

}  // namespace platform
