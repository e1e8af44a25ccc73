/*
 * TempFile claims a unique temporary name beside the target and lists it for interrupt cleanup,
 * buffers writes up to 1 MiB, syncs and closes in Finish, and renames over the target in
 * RenameIntoPlace, unlisting it then. Until that rename succeeds, the destructor removes the
 * temporary file. flushed_ counts the bytes already in the file and buffer_ holds the rest, so
 * Size and Truncate work across both. Free functions recognise and remove leftover temporary
 * names, hard-link a target aside, and sync a directory.
 */
#include "platform/temp_file.h"

#include <cerrno>
#include <cstring>

#include "platform/exception.h"
#include "platform/interrupt_cleanup.h"

namespace qrv {

namespace {

constexpr std::string_view kTempMark = ".qrvtmp-";
constexpr size_t kRandomChars = 6;
constexpr size_t kBufferSize = 1 << 20;

// The template of a temporary name for target, for Env::NewUniqueFile: the
// directory, a dot, the name, the mark and six X.
std::string TempTemplate(const std::string& target) {
  // For "/d/PZ.TXT" this gives "/d/.PZ.TXT.qrvtmp-XXXXXX"; a target without a slash has no
  // directory part.
  const size_t slash = target.rfind('/');
  const size_t name_at = slash == std::string::npos ? 0 : slash + 1;
  return target.substr(0, name_at) + "." + target.substr(name_at) + std::string(kTempMark) +
         std::string(kRandomChars, 'X');
}

}  // namespace

TempFile::TempFile(std::string target, unsigned mode) : target_(std::move(target)) {
  Env* env = Env::Default();
  // Checked before anything is created, so a directory target fails without leaving a temporary
  // file.
  if (env->KindOf(target_, true) == FileKind::kDirectory) Raise("Cannot replace file ", EISDIR);
  path_ = TempTemplate(target_);
  if (const int err = env->NewUniqueFile(&path_, mode, &file_)) {
    // Cleared so that the destructor removes nothing this object did not create.
    path_.clear();
    Raise("Cannot create file ", err);
  }
  // Listed only once the file exists; slot_ keeps the entry for unlisting.
  slot_ = ListForInterrupt(path_);
  buffer_.reserve(kBufferSize);
}

TempFile::~TempFile() {
  // The file is closed before it is removed.
  file_.reset();
  if (!renamed_ && !path_.empty()) Env::Default()->RemoveFile(path_);
  UnlistForInterrupt(slot_);
}

void TempFile::Raise(const char* what, int err) const {
  throw InOutError(what + target_ + ": " + std::strerror(err), err);
}

void TempFile::Write(std::string_view bytes) {
  // When the buffer would overflow it is flushed first; a piece of 1 MiB or more then goes
  // straight to the file, and a smaller one starts the emptied buffer.
  if (buffer_.size() + bytes.size() > kBufferSize) {
    Flush();
    if (bytes.size() >= kBufferSize) {
      if (const int err = file_->Append(bytes)) Raise("Cannot write file ", err);
      flushed_ += static_cast<int64_t>(bytes.size());
      return;
    }
  }
  buffer_ += bytes;
}

void TempFile::Flush() {
  // After Finish file_ is null, so a later write raises EBADF naming the target.
  if (!file_) Raise("Cannot write file ", EBADF);
  if (buffer_.empty()) return;
  if (const int err = file_->Append(buffer_)) Raise("Cannot write file ", err);
  flushed_ += static_cast<int64_t>(buffer_.size());
  buffer_.clear();
}

void TempFile::Truncate(int64_t size) {
  // Truncate never grows the file: a size at or above what was written changes nothing.
  if (size >= Size()) return;
  if (size >= flushed_) {
    // The cut lies in the buffer: with 100 bytes flushed and 50 buffered, size 120 keeps 20
    // buffered bytes.
    buffer_.resize(static_cast<size_t>(size - flushed_));
    return;
  }
  buffer_.clear();
  // Otherwise the cut lies inside the file: the whole buffer is dropped and the file is cut to
  // size.
  if (const int err = file_ ? file_->Truncate(size) : EBADF) Raise("Cannot write file ", err);
  flushed_ = size;
}

void TempFile::Finish() {
  Flush();
  if (const int err = file_->Sync()) Raise("Cannot write file ", err);
  // Moved out before Close, so file_ is null even when Close fails and RenameIntoPlace does not
  // call Finish again; a failed Sync leaves file_ set.
  const std::unique_ptr<WritableFile> file = std::move(file_);
  if (const int err = file->Close()) Raise("Cannot write file ", err);
}

void TempFile::RenameIntoPlace() {
  // When the rename fails renamed_ stays false, so the destructor removes the temporary file and
  // the target keeps its previous content.
  if (file_) Finish();
  if (const int err = Env::Default()->RenameFile(path_, target_)) Raise("Cannot replace file ", err);
  renamed_ = true;
  UnlistForInterrupt(slot_);
  slot_ = -1;
}

bool IsLeftoverTempName(std::string_view name, std::string_view target_name) {
  // The length must equal a dot, the target name, the mark and six characters.
  if (name.size() != 1 + target_name.size() + kTempMark.size() + kRandomChars || name.front() != '.')
    return false;
  if (name.substr(1, target_name.size()) != target_name) return false;
  if (name.substr(1 + target_name.size(), kTempMark.size()) != kTempMark) return false;
  // The six characters must all be ASCII letters or digits.
  for (char c : name.substr(name.size() - kRandomChars)) {
    const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    if (!ok) return false;
  }
  return true;
}

void RemoveLeftoverTempFiles(const std::string& dir, const std::vector<std::string>& target_names) {
  Env* env = Env::Default();
  std::vector<std::string> names;
  // A directory that cannot be listed is left as it is, with no error raised.
  if (env->GetChildren(dir, &names) != 0) return;
  // With an empty dir the names stay relative.
  const std::string prefix = dir.empty() || dir.back() == '/' ? dir : dir + "/";
  for (const std::string& name : names) {
    bool ours = false;
    for (const std::string& target : target_names) ours = ours || IsLeftoverTempName(name, target);
    // Only regular files are removed; an entry of another kind with such a name stays.
    if (ours && env->KindOf(prefix + name, false) == FileKind::kRegular) env->RemoveFile(prefix + name);
  }
}

std::string LinkAside(const std::string& target) {
  // A new file finds a free name; the empty file made there gives way to
  // the link. The directory is the run's own (its lock is held), so no one
  // takes the name in between; should it happen, another name is tried.
  Env* env = Env::Default();
  // At most eight tries: an EEXIST from either step goes round again, and any other error ends the
  // loop with errno set to it.
  for (int attempt = 0; attempt < 8; ++attempt) {
    std::string aside = TempTemplate(target);
    std::unique_ptr<WritableFile> placeholder;
    int err = env->NewUniqueFile(&aside, 0600, &placeholder);
    if (err == 0) {
      placeholder.reset();
      // The placeholder is removed so that LinkFile can create the name; if someone takes it in
      // between, the link fails with EEXIST and another name is tried.
      env->RemoveFile(aside);
      err = env->LinkFile(target, aside);
      if (err == 0) return aside;
    }
    if (err != EEXIST) {
      errno = err;
      return "";
    }
  }
  // All eight tries collided; errno is not set here.
  return "";
}

void SyncDirectory(const std::string& dir) {
  std::unique_ptr<Directory> d;
  int err = Env::Default()->OpenDirectory(dir, &d);
  // The open and the sync share one error path and message.
  if (err == 0) err = d->Sync();
  if (err != 0) throw InOutError("Cannot flush directory " + dir + ": " + std::strerror(err), err);
}

}  // namespace qrv
