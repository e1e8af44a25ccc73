// Reading a file the product is given by name: the registry file, the
// profiles, a queue entry, the files a checker is pointed at. A name can lead
// anywhere: opening a FIFO waits for a writer that may never come, a device
// such as /dev/zero never ends, a directory has no content, and a file of
// gigabytes fills the memory. These functions open without waiting, check on
// the opened descriptor (so the file checked is the file read) that it is a
// regular file, and read no more than the caller's bound.
//
// Every reason is a phrase without the file's name, for the caller's message:
// "Cannot read the queue entry /x/e.json: it is not a regular file (a FIFO)".
// Files are opened and read through the default Env (env/env.h).
// Thread-safe.
#ifndef QRV_PLATFORM_REGULAR_FILE_H_
#define QRV_PLATFORM_REGULAR_FILE_H_

#include <cstdint>
#include <memory>
#include <string>

#include "platform/env/env.h"

namespace qrv {

// What kept a file from being read.
enum class FileProblem {
  kNone,
  kMissing,     // no such file (also a dangling link or a missing directory on the way)
  kNotRegular,  // a directory, FIFO, device or socket
  kTooLarge,    // more bytes than the caller's bound
  kUnreadable,  // no permission, or an error of the system while opening or reading
};

struct FileCheck {
  FileProblem problem = FileProblem::kNone;
  // Why, when problem is not kNone: the system's error text ("No such file or
  // directory"), "it is not a regular file (a FIFO)" or "it is larger than 16 MiB".
  std::string reason;
  // The permission bits (st_mode & 07777) and the size the file states, of
  // the file opened; 0 when none was.
  uint32_t mode = 0;
  int64_t size = 0;

  bool ok() const { return problem == FileProblem::kNone; }
};

// Opens path for reading without waiting on a FIFO or a device and checks
// that it is a regular file of at most max_bytes. Returns the open file (the
// caller owns it; for streamed reads) or null, with `check` telling why. A
// file that grows past the bound while it is streamed is the caller's to
// refuse.
std::unique_ptr<ReadableFile> OpenRegularFile(const std::string& path, int64_t max_bytes, FileCheck& check);

// The same check alone: the file is opened, checked and closed again.
FileCheck CheckRegularFile(const std::string& path, int64_t max_bytes);

// Reads the whole of a regular file of at most max_bytes into out (replaced).
// A file that grows past the bound while it is read, or whose reading fails
// part-way, is refused; out is then empty.
FileCheck ReadRegularFile(const std::string& path, int64_t max_bytes, std::string& out);

// A byte count for a message: "64 MiB", "16 KiB" or "1000 bytes".
std::string ByteCountText(int64_t bytes);

}  // namespace qrv

#endif  // QRV_PLATFORM_REGULAR_FILE_H_
