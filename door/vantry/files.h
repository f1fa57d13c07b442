// File access for the kit and the game, with the faults of a failed access raised as the
// kit's run-time errors (53 "File not found", 62 "Input Past End", 70 "Permission denied",
// 75 "Path/File access error", 76 "Path not found", 57 "Device I/O Error").
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace door {

// How much of a text file is read at most, in general and for the files that every call reads
// or shows whole (the top-ten files, a text file paged to the caller): anything after that is
// treated as absent, so a huge file cannot take a node's memory.
inline constexpr std::size_t kMaxTextBytes = std::size_t{1} << 20;
inline constexpr std::size_t kMaxShownBytes = std::size_t{64} << 10;
// Likewise for a binary file.
inline constexpr std::size_t kMaxBinaryBytes = std::size_t{64} << 20;

// Every file is opened by name only when it is a plain file: a FIFO, a device or a folder is
// refused with 75 "Path/File access error" without a byte read or written, and without
// waiting in open().

// The lines of a text file, of its first `max_bytes` bytes. A line ends at CR LF or at LF
// alone; a last line without a line end counts. Throws RuntimeFault when the file cannot be
// opened or read.
std::vector<std::string> ReadTextLines(const std::string& path,
                                       std::size_t max_bytes = kMaxTextBytes);
// Line `number` (1-based) of `lines`; throws RuntimeFault 62 when the file has fewer.
const std::string& LineAt(const std::vector<std::string>& lines, std::size_t number);
// The file's first `max_bytes` bytes.
std::vector<std::uint8_t> ReadBytes(const std::string& path,
                                    std::size_t max_bytes = kMaxBinaryBytes);
// Size in bytes, or -1 when there is no such file.
long long FileSize(const std::string& path);
// Creates or replaces the file with the lines, each ended by CR LF. A plain file is replaced
// whole: it holds either its old or its new contents, whatever happens while it is written. A
// path that names something other than a plain file is refused, written neither through nor
// over.
void WriteTextLines(const std::string& path, const std::vector<std::string>& lines);
// Writes `bytes` at `offset` of an existing file, leaving the rest as it is.
void WriteBytesAt(const std::string& path, long long offset,
                  const std::vector<std::uint8_t>& bytes);
// Appends one line ended by CR LF, creating the file when it is missing. Appends hold the
// file's own lock; a line that cannot be written whole is not left in part.
void AppendTextLine(const std::string& path, std::string_view line);

// The run-time error of the last failed C library call (errno) as a kit error number.
std::int16_t ErrorNumberFromErrno(int error);

}  // namespace door
