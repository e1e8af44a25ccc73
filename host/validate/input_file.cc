#include "host/validate/input_file.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <utility>

#include "platform/regular_file.h"

namespace qrv::validate {

InputFile InputFile::Open(const std::string& path) {
  // The set's files are streamed with bounded memory, so their size is not
  // bounded here; what must be refused is what is not a regular file.
  InputFile file;
  FileCheck check;
  file.fd_ = OpenRegularFile(path, std::numeric_limits<int64_t>::max(), check);
  file.missing_ = check.problem == FileProblem::kMissing;
  file.reason_ = std::move(check.reason);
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
