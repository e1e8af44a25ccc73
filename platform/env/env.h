// Env: the one seam between the product and the operating system for files,
// directories, the clock and the temporary directory (as leveldb's Env).
// Code above the platform never calls the system for these itself: it asks
// Env::Default(), which is the POSIX implementation unless a program
// installed another with SetDefaultEnv. Tests install one that makes a
// chosen write fail, sets the clock or stops a query at a row.
//
// The seam is a shared library of its own (libqrvenv.so), so that a host,
// the plug-ins it loads and the services share one default per process.
//
// Operations return 0 on success or the system's error number (an errno
// value) on failure, and never raise. An Env may be used from any thread; a
// file or directory object belongs to one thread at a time.
#ifndef QRV_PLATFORM_ENV_ENV_H_
#define QRV_PLATFORM_ENV_ENV_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#define QRV_ENV_EXPORT __attribute__((visibility("default")))

namespace qrv {

// What stands at a path.
enum class FileKind {
  kMissing,  // nothing, or nothing that can be examined
  kRegular,
  kDirectory,
  kSymlink,  // only when links are not followed
  kFifo,
  kCharDevice,
  kBlockDevice,
  kSocket,
  kOther,
};

// What an opened file is: its kind, permission bits (mode & 07777) and size.
struct FileInfo {
  FileKind kind = FileKind::kMissing;
  uint32_t mode = 0;
  int64_t size = 0;
};

// A file open for writing. The destructor closes it if Close was not called
// (without flushing it to the device, and without a word on failure).
class QRV_ENV_EXPORT WritableFile {
 public:
  WritableFile() = default;
  virtual ~WritableFile();
  WritableFile(const WritableFile&) = delete;
  WritableFile& operator=(const WritableFile&) = delete;

  // Writes all of data behind what was written, again after an interruption
  // or a short write.
  virtual int Append(std::string_view data) = 0;
  // Cuts the file to its first size bytes; later appends go on from there.
  virtual int Truncate(int64_t size) = 0;
  // Flushes what was written to the device.
  virtual int Sync() = 0;
  // Closes the file; every later call fails with EBADF.
  virtual int Close() = 0;
};

// A file open for reading, front to back.
class QRV_ENV_EXPORT ReadableFile {
 public:
  ReadableFile() = default;
  virtual ~ReadableFile();
  ReadableFile(const ReadableFile&) = delete;
  ReadableFile& operator=(const ReadableFile&) = delete;

  // What the opened file is (so that what is examined is what is read).
  virtual int Stat(FileInfo* info) = 0;
  // Reads up to n bytes into buffer; *count is how many, 0 at the end of the
  // file. An interrupted read is tried again.
  virtual int Read(char* buffer, size_t n, size_t* count) = 0;
};

// A directory opened by itself: its entries can be flushed to the device and
// the directory locked. A lock lasts until the object is destroyed.
class QRV_ENV_EXPORT Directory {
 public:
  Directory() = default;
  virtual ~Directory();
  Directory(const Directory&) = delete;
  Directory& operator=(const Directory&) = delete;

  // Flushes the directory's entries (names created, renamed or removed).
  virtual int Sync() = 0;
  // Takes the directory's exclusive lock without waiting: EWOULDBLOCK while
  // another Directory object holds it, in this process or another.
  virtual int TryLock() = 0;
};

class QRV_ENV_EXPORT Env {
 public:
  Env() = default;
  virtual ~Env();
  Env(const Env&) = delete;
  Env& operator=(const Env&) = delete;

  // The process's Env: the one given to SetDefaultEnv, else the POSIX one.
  // Never null; the POSIX Env lives as long as the process.
  static Env* Default();

  // --- Files ---

  // Creates a new file for writing, with the permission bits `mode`, under a
  // name no file has: *path_template ends in "XXXXXX", which is replaced by
  // letters and digits (the name is then in *path_template). On failure no
  // file is left and *path_template is unspecified.
  virtual int NewUniqueFile(std::string* path_template, unsigned mode,
                            std::unique_ptr<WritableFile>* file) = 0;
  // Opens path for writing at its end, creating it (0644) if it is missing.
  // Never waits: a FIFO without a reader fails (ENXIO).
  virtual int NewAppendableFile(const std::string& path, std::unique_ptr<WritableFile>* file) = 0;
  // Opens path for reading. Never waits on a FIFO or a device; what was
  // opened is the caller's to examine with Stat.
  virtual int NewReadableFile(const std::string& path, std::unique_ptr<ReadableFile>* file) = 0;

  // Gives the file at from the name to, replacing a file there.
  virtual int RenameFile(const std::string& from, const std::string& to) = 0;
  // Gives the file at existing the further name new_name (a hard link).
  virtual int LinkFile(const std::string& existing, const std::string& new_name) = 0;
  // Removes the name path (not a directory).
  virtual int RemoveFile(const std::string& path) = 0;
  // What stands at path; with follow_links, what a symbolic link leads to.
  virtual FileKind KindOf(const std::string& path, bool follow_links) = 0;

  // --- Directories ---

  // The names in dir, "." and ".." left out, in the order the system gives.
  virtual int GetChildren(const std::string& dir, std::vector<std::string>* names) = 0;
  // Creates the directory path (its parent must exist); EEXIST when a file or
  // directory stands there.
  virtual int CreateDir(const std::string& path) = 0;
  // Opens the directory path itself.
  virtual int OpenDirectory(const std::string& path, std::unique_ptr<Directory>* dir) = 0;

  // --- Clock and places ---

  // The time: microseconds since 1970-01-01 00:00:00 UTC.
  virtual int64_t NowMicros() = 0;
  // Where temporary files go: TMPDIR, else "/tmp".
  virtual std::string TempDirectory() = 0;

  // --- Queries ---

  // Called on the reading thread when a query that reads its rows one by one
  // stands on row `row` (from 1) of its current result; query is the name
  // the query was given. The call may take as long as it likes. The POSIX
  // Env does nothing; a test stops a run here at a chosen row.
  virtual void QueryRowRead(const std::string& query, int64_t row) = 0;
};

// Makes env the process's default Env; nullptr restores the POSIX one.
// REQUIRES: env outlives its time as the default; no other thread uses the
// default while it changes (a program sets it before it starts its work).
QRV_ENV_EXPORT void SetDefaultEnv(Env* env);

// Writes all of bytes to the descriptor fd, again after an interruption or a
// short write (for descriptors that are not files of the Env, such as a
// terminal). 0 or the system's error number (EIO for a write that writes
// nothing).
QRV_ENV_EXPORT int WriteAll(int fd, std::string_view bytes);

}  // namespace qrv

#endif  // QRV_PLATFORM_ENV_ENV_H_
