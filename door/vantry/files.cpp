// File access of the kit and the game: whole text files as lines, whole or partial binary
// files, created text files with CR LF line ends, bytes written in place and appended log
// lines. Every failed access becomes the kit's run-time error of the failure, so callers
// either let it reach the error trap or report it themselves. Reading is bounded: the files
// the door reads are small, and an outside file that is not must never exhaust memory.
#include "door/vantry/files.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <system_error>

#include "door/vantry/error_numbers.h"
#include "platform/file_lock.h"
#include "platform/plain_file.h"

namespace door {

namespace {

[[noreturn]] void Fail(std::int16_t error_number) { throw RuntimeFault{error_number, 0}; }

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

bool IsDirectory(const std::filesystem::path& path) {
  std::error_code error;
  return std::filesystem::is_directory(path, error);
}

// The error of a failed open. A missing file in an existing directory is "File not found";
// when the directory itself is missing it is "Path not found".
std::int16_t OpenFault(const std::string& path, int error) {
  if (error == ENOENT) {
    std::filesystem::path parent = std::filesystem::path(path).parent_path();
    if (!parent.empty() && !IsDirectory(parent)) return kPathNotFound;
    return kFileNotFound;
  }
  return ErrorNumberFromErrno(error);
}

File Open(const std::string& path, const char* mode) {
  if (path.empty()) Fail(kFileNotFound);
  errno = 0;
  std::FILE* file = platform::OpenPlainFile(path, mode);
  if (file == nullptr) Fail(OpenFault(path, errno));
  return File(file);
}

// Reads at most `limit` bytes from the file's start.
std::vector<std::uint8_t> ReadUpTo(const std::string& path, std::size_t limit) {
  File file = Open(path, "rb");
  std::vector<std::uint8_t> bytes;
  std::uint8_t chunk[8192];
  while (bytes.size() < limit) {
    std::size_t want = std::min(sizeof chunk, limit - bytes.size());
    std::size_t got = std::fread(chunk, 1, want, file.get());
    bytes.insert(bytes.end(), chunk, chunk + got);
    if (got < want) {
      if (std::ferror(file.get())) Fail(kDeviceIoError);
      break;
    }
  }
  return bytes;
}

void WriteAll(std::FILE* file, const void* data, std::size_t size) {
  if (size != 0 && std::fwrite(data, 1, size, file) != size) Fail(kDeviceIoError);
}

// Closing flushes; a full disk often shows only here.
void Finish(File file) {
  if (std::fflush(file.get()) != 0) Fail(kDeviceIoError);
  if (std::fclose(file.release()) != 0) Fail(kDeviceIoError);
}

}  // namespace

std::int16_t ErrorNumberFromErrno(int error) {
  switch (error) {
    case ENOENT:
      return kFileNotFound;
    case ENOTDIR:
      return kPathNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
      return kPermissionDenied;
    case ENOSPC:
    case EIO:
      return kDeviceIoError;
    default:
      return kPathFileAccessError;
  }
}

std::vector<std::string> ReadTextLines(const std::string& path, std::size_t max_bytes) {
  std::vector<std::uint8_t> bytes = ReadUpTo(path, max_bytes);
  // A DOS editor's end-of-file mark is no text.
  if (!bytes.empty() && bytes.back() == 0x1A) bytes.pop_back();
  std::vector<std::string> lines;
  std::string line;
  for (std::uint8_t byte : bytes) {
    if (byte == '\n') {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines.push_back(std::move(line));
      line.clear();
    } else {
      line.push_back(static_cast<char>(byte));
    }
  }
  if (!line.empty()) lines.push_back(std::move(line));
  return lines;
}

const std::string& LineAt(const std::vector<std::string>& lines, std::size_t number) {
  if (number < 1 || number > lines.size()) Fail(kInputPastEnd);
  return lines[number - 1];
}

std::vector<std::uint8_t> ReadBytes(const std::string& path, std::size_t max_bytes) {
  return ReadUpTo(path, max_bytes);
}

long long FileSize(const std::string& path) {
  if (path.empty()) return -1;
  std::error_code error;
  std::filesystem::path file(path);
  if (!std::filesystem::is_regular_file(file, error) || error) return -1;
  std::uintmax_t size = std::filesystem::file_size(file, error);
  if (error) return -1;
  return static_cast<long long>(size);
}

void WriteTextLines(const std::string& path, const std::vector<std::string>& lines) {
  std::string bytes;
  for (const std::string& line : lines) bytes.append(line).append("\r\n");
  // A plain file is replaced whole, so that a door killed while writing it, or one that finds
  // the disk full, leaves the old file rather than part of the new one. A link to a plain file
  // is written through, and so is a file in a folder where the door may not create one; Open
  // refuses anything else.
  std::error_code error;
  std::filesystem::file_type type = std::filesystem::symlink_status(path, error).type();
  if (!path.empty() && (type == std::filesystem::file_type::regular ||
                        type == std::filesystem::file_type::not_found)) {
    try {
      // A door killed while it wrote the file before left its staged copy beside it.
      platform::RemoveStagedFilesOfGoneWriters(path);
      platform::ReplaceFile(path, bytes);
      return;
    } catch (const std::system_error& failure) {
      int code = failure.code().value();
      if (code != EACCES && code != EPERM) Fail(OpenFault(path, code));
    }
  }
  File file = Open(path, "wb");
  WriteAll(file.get(), bytes.data(), bytes.size());
  Finish(std::move(file));
}

void WriteBytesAt(const std::string& path, long long offset,
                  const std::vector<std::uint8_t>& bytes) {
  if (offset < 0 || offset > LONG_MAX) Fail(kBadRecordNumber);
  File file = Open(path, "r+b");
  if (std::fseek(file.get(), static_cast<long>(offset), SEEK_SET) != 0) Fail(kDeviceIoError);
  WriteAll(file.get(), bytes.data(), bytes.size());
  Finish(std::move(file));
}

void AppendTextLine(const std::string& path, std::string_view line) {
  if (path.empty()) Fail(kFileNotFound);
  std::string bytes(line);
  bytes += "\r\n";
  // Other nodes append to the same file: under its lock, a line that does not fit (a full
  // disk) is taken back whole, so the file holds whole lines only.
  std::unique_ptr<platform::FileLock> lock;
  try {
    lock = std::make_unique<platform::FileLock>(path);
  } catch (const std::system_error& failure) {
    Fail(OpenFault(path, failure.code().value()));
  }
  long long before = FileSize(path);
  File file = Open(path, "ab");
  bool written = std::fwrite(bytes.data(), 1, bytes.size(), file.get()) == bytes.size() &&
                 std::fflush(file.get()) == 0;
  written = std::fclose(file.release()) == 0 && written;
  if (!written) {
    std::error_code ignored;
    if (before >= 0) {
      std::filesystem::resize_file(path, static_cast<std::uintmax_t>(before), ignored);
    }
    Fail(kDeviceIoError);
  }
}

}  // namespace door
