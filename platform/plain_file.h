// Opening the files the door reads and writes by name (the configuration, the drop files, the
// top-ten lists, the text files it shows, the error log): only a plain file is opened, and
// opening never blocks. A FIFO, a device or a folder at the path is refused before a byte is
// read from it or written to it, so that a FIFO cannot hold the door in open() and a device
// such as /dev/urandom is never taken for a file.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace platform {

// Opens `path` with the stdio `mode` ("rb", "r+b", "wb" or "ab"; "wb" and "ab" create a
// missing file, "wb" empties a plain one) when it names a plain file, following symbolic
// links. Returns nullptr with errno set when it cannot: EISDIR for a folder, ENODEV for a
// FIFO, socket or device, else the errno of the failed call.
std::FILE* OpenPlainFile(const std::string& path, const char* mode);

// The same check for a descriptor: opens `path` with the open(2) `flags` (O_CREAT creates a
// missing file 0666 less the umask) when it names a plain file. Returns the descriptor
// (close-on-exec, blocking as an ordinary one), or -1 with errno set as above.
int OpenPlainDescriptor(const std::string& path, int flags);

// A file that another machine put in a folder: read only when the path itself is a plain file
// (a symbolic link is not followed) of at most `max_bytes`, which is checked before a byte is
// read. `error` is 0, or the errno of the refusal: ELOOP for a symbolic link, EISDIR or ENODEV
// as above, EFBIG for a larger file (`size` says how large).
struct ForeignFile {
  std::string bytes;
  int error = 0;
  std::uint64_t size = 0;
};
ForeignFile ReadForeignFile(const std::string& path, std::size_t max_bytes);

}  // namespace platform
