#include "host/validate/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <utility>

namespace qrv::validate {

namespace {

const char* KindOfFile(mode_t mode) {
  if (S_ISDIR(mode)) return "a directory";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISSOCK(mode)) return "a socket";
  return "of an unknown kind";
}

}  // namespace

InputFile InputFile::Open(const std::string& path) {
  InputFile file;
  // O_NONBLOCK: opening a FIFO must not wait for a writer; for a regular
  // file it changes nothing. O_NOCTTY: a terminal device never becomes ours.
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    file.missing_ = errno == ENOENT;
    file.reason_ = std::strerror(errno);
    return file;
  }
  struct stat st;
  if (fstat(fd, &st) != 0) {
    file.reason_ = std::strerror(errno);
    close(fd);
    return file;
  }
  if (!S_ISREG(st.st_mode)) {
    file.reason_ = std::string("not a regular file (") + KindOfFile(st.st_mode) + ")";
    close(fd);
    return file;
  }
  file.fd_ = fd;
  return file;
}

InputFile::InputFile(InputFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), missing_(other.missing_), reason_(std::move(other.reason_)) {}

InputFile& InputFile::operator=(InputFile&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    missing_ = other.missing_;
    reason_ = std::move(other.reason_);
  }
  return *this;
}

InputFile::~InputFile() {
  if (fd_ >= 0) close(fd_);
}

size_t InputFile::Read(char* buffer, size_t size, const std::string& path) {
  for (;;) {
    const ssize_t n = read(fd_, buffer, size);
    if (n >= 0) return static_cast<size_t>(n);
    if (errno != EINTR) throw std::runtime_error("cannot read " + path + ": " + std::strerror(errno));
  }
}

}  // namespace qrv::validate
