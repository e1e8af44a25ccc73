// The POSIX Env: every operation is the system call of the same name.
// Descriptors are opened close-on-exec, so that a program the product starts
// inherits none of them.
#include "platform/env/posix_env.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/env/env.h"

namespace qrv {

namespace {

// Maps the type bits of a stat mode to a FileKind; a type matching none of the tests is kOther.
FileKind KindOfMode(mode_t mode) {
  if (S_ISREG(mode)) return FileKind::kRegular;
  if (S_ISDIR(mode)) return FileKind::kDirectory;
  if (S_ISLNK(mode)) return FileKind::kSymlink;
  if (S_ISFIFO(mode)) return FileKind::kFifo;
  if (S_ISCHR(mode)) return FileKind::kCharDevice;
  if (S_ISBLK(mode)) return FileKind::kBlockDevice;
  if (S_ISSOCK(mode)) return FileKind::kSocket;
  return FileKind::kOther;
}

// The error number of a call that returned r (0 when it succeeded).
int ErrorOf(int r) { return r == 0 ? 0 : errno; }

// Owns fd and closes it on destruction unless Close already ran. An fd_ of -1 marks a closed file,
// and every operation then returns EBADF.
class PosixWritableFile final : public WritableFile {
 public:
  explicit PosixWritableFile(int fd) : fd_(fd) {}
  ~PosixWritableFile() override {
    if (fd_ >= 0) close(fd_);
  }

  // Goes through WriteAll, so interruptions and short writes are retried until every byte is out.
  int Append(std::string_view data) override { return fd_ < 0 ? EBADF : WriteAll(fd_, data); }
  int Truncate(int64_t size) override {
    if (fd_ < 0) return EBADF;
    // ftruncate leaves the file offset where it was. The lseek moves it to the new end, so the
    // next Append continues at size instead of leaving a gap of zeros.
    if (ftruncate(fd_, size) != 0 || lseek(fd_, size, SEEK_SET) < 0) return errno;
    return 0;
  }
  int Sync() override { return fd_ < 0 ? EBADF : ErrorOf(fsync(fd_)); }
  int Close() override {
    if (fd_ < 0) return EBADF;
    const int fd = fd_;
    // fd_ is cleared before close, so even a failing close leaves the object closed and the
    // destructor does not close the number again.
    fd_ = -1;
    return ErrorOf(close(fd));
  }

 private:
  int fd_;
};

class PosixReadableFile final : public ReadableFile {
 public:
  explicit PosixReadableFile(int fd) : fd_(fd) {}
  // Built only from a successful open and never closed early, so fd_ stays valid for the object's
  // lifetime.
  ~PosixReadableFile() override { close(fd_); }

  int Stat(FileInfo* info) override {
    struct stat st {};
    if (fstat(fd_, &st) != 0) return errno;
    info->kind = KindOfMode(st.st_mode);
    // Only the permission bits go into mode; the type bits go into kind.
    info->mode = static_cast<uint32_t>(st.st_mode & 07777);
    info->size = static_cast<int64_t>(st.st_size);
    return 0;
  }
  int Read(char* buffer, size_t n, size_t* count) override {
    for (;;) {
      // A return of 0 means end of file; for a FIFO with no writer it also means nothing more. A
      // non-blocking descriptor with no data yields EAGAIN to the caller.
      const ssize_t r = read(fd_, buffer, n);
      if (r >= 0) {
        *count = static_cast<size_t>(r);
        return 0;
      }
      // Only EINTR is retried, and a partial read is returned as it is, so callers must loop for
      // more.
      if (errno != EINTR) return errno;
    }
  }

 private:
  int fd_;
};

class PosixDirectory final : public Directory {
 public:
  explicit PosixDirectory(int fd) : fd_(fd) {}
  // Closing the last descriptor of the directory releases its lock.
  ~PosixDirectory() override { close(fd_); }

  int Sync() override { return ErrorOf(fsync(fd_)); }
  // Exclusive and non-blocking: a lock held through another open of the directory returns
  // EWOULDBLOCK at once instead of waiting.
  int TryLock() override { return ErrorOf(flock(fd_, LOCK_EX | LOCK_NB)); }

 private:
  int fd_;
};

class PosixEnv final : public Env {
 public:
  int NewUniqueFile(std::string* path_template, unsigned mode, std::unique_ptr<WritableFile>* file) override {
    // mkostemp rewrites the trailing six X's in the string's own buffer, so the caller's string
    // holds the real name afterwards.
    const int fd = mkostemp(path_template->data(), O_CLOEXEC);
    if (fd < 0) return errno;
    // fchmod sets the requested mode exactly, unaffected by the umask.
    if (fchmod(fd, static_cast<mode_t>(mode)) != 0) {
      // The error is saved first because close and unlink may overwrite errno. The created file is
      // then removed, so no empty file is left behind.
      const int err = errno;
      close(fd);
      unlink(path_template->c_str());
      return err;
    }
    *file = std::make_unique<PosixWritableFile>(fd);
    return 0;
  }

  int NewAppendableFile(const std::string& path, std::unique_ptr<WritableFile>* file) override {
    // O_NONBLOCK makes a FIFO with no reader fail with ENXIO instead of waiting. O_NOCTTY keeps a
    // terminal from becoming the controlling one. New files get 0644 less the umask.
    const int fd =
        open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0644);
    if (fd < 0) return errno;
    *file = std::make_unique<PosixWritableFile>(fd);
    return 0;
  }

  int NewReadableFile(const std::string& path, std::unique_ptr<ReadableFile>* file) override {
    // Without O_NONBLOCK, opening a FIFO would wait for a writer; for a
    // regular file the flag changes nothing.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return errno;
    *file = std::make_unique<PosixReadableFile>(fd);
    return 0;
  }

  int RenameFile(const std::string& from, const std::string& to) override {
    // An existing file at the target is replaced atomically.
    return ErrorOf(rename(from.c_str(), to.c_str()));
  }
  int LinkFile(const std::string& existing, const std::string& new_name) override {
    return ErrorOf(link(existing.c_str(), new_name.c_str()));
  }
  int RemoveFile(const std::string& path) override { return ErrorOf(unlink(path.c_str())); }

  FileKind KindOf(const std::string& path, bool follow_links) override {
    struct stat st {};
    // Any stat failure, a permission error included, reads as kMissing.
    const int r = follow_links ? stat(path.c_str(), &st) : lstat(path.c_str(), &st);
    return r == 0 ? KindOfMode(st.st_mode) : FileKind::kMissing;
  }

  int GetChildren(const std::string& dir, std::vector<std::string>* names) override {
    names->clear();
    DIR* d = opendir(dir.c_str());
    if (d == nullptr) return errno;
    for (;;) {
      // readdir returns null both at the end and on an error. Clearing errno before each call
      // tells the two apart, so err is 0 after a normal end.
      errno = 0;
      const dirent* e = readdir(d);
      if (e == nullptr) break;
      const std::string_view name = e->d_name;
      if (name != "." && name != "..") names->emplace_back(name);
    }
    // errno is read before closedir, which could change it. Names read before an error stay in the
    // list.
    const int err = errno;
    closedir(d);
    return err;
  }

  // New directories get 0777 less the umask.
  int CreateDir(const std::string& path) override { return ErrorOf(mkdir(path.c_str(), 0777)); }

  int OpenDirectory(const std::string& path, std::unique_ptr<Directory>* dir) override {
    const int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return errno;
    *dir = std::make_unique<PosixDirectory>(fd);
    return 0;
  }

  int64_t NowMicros() override {
    struct timeval tv;
    gettimeofday(&tv, nullptr);
    // Wall-clock time, which jumps when the system clock is set.
    return static_cast<int64_t>(tv.tv_sec) * 1000000 + tv.tv_usec;
  }

  std::string TempDirectory() override {
    const char* t = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset.
    if (t != nullptr && *t != '\0') return t;
    return "/tmp";
  }

  void QueryRowRead(const std::string&, int64_t) override {}
};

}  // namespace

// A function-local static, built on the first call; C++ makes that first construction thread-safe.
Env* PosixDefaultEnv() {
  // Stateless, so nothing is left to tear down at exit.
  static PosixEnv env;
  return &env;
}

// Returns 0 or the errno. A write that writes nothing ends the loop with EIO rather than retrying
// forever.
int WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) return EIO;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return 0;
}

}  // namespace qrv
