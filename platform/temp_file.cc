#include "platform/temp_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/exception.h"
#include "platform/file_layer.h"
#include "platform/interrupt_cleanup.h"

namespace qrv {

namespace {

constexpr std::string_view kTempMark = ".qrvtmp-";
constexpr size_t kRandomChars = 6;
constexpr size_t kBufferSize = 1 << 20;

// The template of a temporary name for target, for mkostemp: the directory,
// a dot, the name, the mark and six X.
std::string TempTemplate(const std::string& target) {
  const size_t slash = target.rfind('/');
  const size_t name_at = slash == std::string::npos ? 0 : slash + 1;
  return target.substr(0, name_at) + "." + target.substr(name_at) + std::string(kTempMark) +
         std::string(kRandomChars, 'X');
}

}  // namespace

TempFile::TempFile(std::string target) : target_(std::move(target)) {
  struct stat st;
  if (stat(target_.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) Raise("Cannot replace file ", EISDIR);
  path_ = TempTemplate(target_);
  fd_ = mkostemp(path_.data(), O_CLOEXEC);
  if (fd_ < 0) Raise("Cannot create file ", errno);
  slot_ = ListForInterrupt(path_);
  fchmod(fd_, 0644);
  buffer_.reserve(kBufferSize);
}

TempFile::~TempFile() {
  if (fd_ >= 0) close(fd_);
  if (!renamed_ && !path_.empty()) unlink(path_.c_str());
  UnlistForInterrupt(slot_);
}

void TempFile::Raise(const char* what, int err) const {
  throw InOutError(what + target_ + ": " + std::strerror(err), err);
}

void TempFile::Write(std::string_view bytes) {
  if (buffer_.size() + bytes.size() > kBufferSize) {
    Flush();
    if (bytes.size() >= kBufferSize) {
      if (!WriteToFile(fd_, bytes, target_)) Raise("Cannot write file ", errno);
      flushed_ += static_cast<int64_t>(bytes.size());
      return;
    }
  }
  buffer_ += bytes;
}

void TempFile::Flush() {
  if (fd_ < 0) Raise("Cannot write file ", EBADF);
  if (!WriteToFile(fd_, buffer_, target_)) Raise("Cannot write file ", errno);
  flushed_ += static_cast<int64_t>(buffer_.size());
  buffer_.clear();
}

void TempFile::Truncate(int64_t size) {
  if (size >= Size()) return;
  if (size >= flushed_) {
    buffer_.resize(static_cast<size_t>(size - flushed_));
    return;
  }
  buffer_.clear();
  if (ftruncate(fd_, size) != 0 || lseek(fd_, size, SEEK_SET) < 0) Raise("Cannot write file ", errno);
  flushed_ = size;
}

void TempFile::Finish() {
  Flush();
  if (!FlushToDevice(fd_, target_)) Raise("Cannot write file ", errno);
  const int fd = fd_;
  fd_ = -1;
  if (close(fd) != 0) Raise("Cannot write file ", errno);
}

void TempFile::RenameIntoPlace() {
  if (fd_ >= 0) Finish();
  if (!RenameOver(path_, target_)) Raise("Cannot replace file ", errno);
  renamed_ = true;
  UnlistForInterrupt(slot_);
  slot_ = -1;
}

bool IsLeftoverTempName(std::string_view name, std::string_view target_name) {
  if (name.size() != 1 + target_name.size() + kTempMark.size() + kRandomChars || name.front() != '.')
    return false;
  if (name.substr(1, target_name.size()) != target_name) return false;
  if (name.substr(1 + target_name.size(), kTempMark.size()) != kTempMark) return false;
  for (char c : name.substr(name.size() - kRandomChars)) {
    const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    if (!ok) return false;
  }
  return true;
}

void RemoveLeftoverTempFiles(const std::string& dir, const std::vector<std::string>& target_names) {
  DIR* d = opendir(dir.c_str());
  if (d == nullptr) return;
  const int dfd = dirfd(d);
  while (dirent* e = readdir(d)) {
    const std::string_view name = e->d_name;
    bool ours = false;
    for (const std::string& target : target_names) ours = ours || IsLeftoverTempName(name, target);
    if (!ours) continue;
    struct stat st;
    if (fstatat(dfd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode)) {
      unlinkat(dfd, e->d_name, 0);
    }
  }
  closedir(d);
}

std::string LinkAside(const std::string& target) {
  // mkostemp finds a free name; the empty file it makes there gives way to
  // the link. The directory is the run's own (its lock is held), so no one
  // takes the name in between; should it happen, another name is tried.
  for (int attempt = 0; attempt < 8; ++attempt) {
    std::string aside = TempTemplate(target);
    const int fd = mkostemp(aside.data(), O_CLOEXEC);
    if (fd < 0) return "";
    close(fd);
    unlink(aside.c_str());
    if (link(target.c_str(), aside.c_str()) == 0) return aside;
    if (errno != EEXIST) return "";
  }
  return "";
}

void SyncDirectory(const std::string& dir) {
  int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0 || !FlushToDevice(fd, dir)) {
    int err = errno;
    if (fd >= 0) close(fd);
    throw InOutError("Cannot flush directory " + dir + ": " + std::strerror(err), err);
  }
  close(fd);
}

}  // namespace qrv
