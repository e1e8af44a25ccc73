#include "platform/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace qrv {

namespace {

FileCheck Problem(FileProblem problem, std::string reason) {
  FileCheck check;
  check.problem = problem;
  check.reason = std::move(reason);
  return check;
}

FileCheck SystemProblem(int err) {
  return Problem(err == ENOENT || err == ENOTDIR ? FileProblem::kMissing : FileProblem::kUnreadable,
                 std::strerror(err));
}

const char* KindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a directory";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISSOCK(mode)) return "a socket";
  return "of another kind";
}

FileCheck TooLarge(int64_t max_bytes) {
  return Problem(FileProblem::kTooLarge, "it is larger than " + ByteCountText(max_bytes));
}

}  // namespace

std::string ByteCountText(int64_t bytes) {
  if (bytes > 0 && bytes % (int64_t{1} << 20) == 0) return std::to_string(bytes >> 20) + " MiB";
  if (bytes > 0 && bytes % 1024 == 0) return std::to_string(bytes >> 10) + " KiB";
  return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
}

int OpenRegularFile(const std::string& path, int64_t max_bytes, FileCheck& check) {
  check = FileCheck();
  // Without O_NONBLOCK, opening a FIFO would wait for a writer; for a regular
  // file the flag changes nothing.
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    check = SystemProblem(errno);
    return -1;
  }
  struct stat st {};
  if (fstat(fd, &st) != 0) {
    check = SystemProblem(errno);
  } else if (!S_ISREG(st.st_mode)) {
    check = Problem(FileProblem::kNotRegular,
                    std::string("it is not a regular file (") + KindOf(st.st_mode) + ")");
  } else if (st.st_size > max_bytes) {
    check = TooLarge(max_bytes);
  }
  if (!check.ok()) {
    close(fd);
    return -1;
  }
  check.mode = static_cast<uint32_t>(st.st_mode & 07777);
  check.size = static_cast<int64_t>(st.st_size);
  return fd;
}

FileCheck CheckRegularFile(const std::string& path, int64_t max_bytes) {
  FileCheck check;
  const int fd = OpenRegularFile(path, max_bytes, check);
  if (fd >= 0) close(fd);
  return check;
}

FileCheck ReadRegularFile(const std::string& path, int64_t max_bytes, std::string& out) {
  out.clear();
  FileCheck check;
  const int fd = OpenRegularFile(path, max_bytes, check);
  if (fd < 0) return check;
  out.reserve(static_cast<size_t>(check.size));
  // Files of /proc and the like state a size of 0 and have content: the
  // bound is kept on what is read, not on the size stated.
  char buf[65536];
  for (;;) {
    const ssize_t n = read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      // A read error is not the end of the file: part of a file is no file.
      check = SystemProblem(errno);
      break;
    }
    if (n == 0) break;
    if (static_cast<int64_t>(out.size()) + n > max_bytes) {
      check = TooLarge(max_bytes);
      break;
    }
    out.append(buf, static_cast<size_t>(n));
  }
  close(fd);
  if (!check.ok()) {
    out.clear();
    out.shrink_to_fit();
  }
  return check;
}

}  // namespace qrv
