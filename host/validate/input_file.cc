#include "host/validate/input_file.h"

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
  file.file_ = OpenRegularFile(path, std::numeric_limits<int64_t>::max(), check);
  file.missing_ = check.problem == FileProblem::kMissing;
  file.reason_ = std::move(check.reason);
  return file;
}

InputFile::~InputFile() = default;

size_t InputFile::Read(char* buffer, size_t size, const std::string& path) {
  size_t n = 0;
  if (const int err = file_->Read(buffer, size, &n)) {
    throw std::runtime_error("cannot read " + path + ": " + std::strerror(err));
  }
  return n;
}

}  // namespace qrv::validate
