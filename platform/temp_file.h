// TempFile: a file written under a temporary name beside its target and
// renamed over the target only when it is complete, so that readers of the
// target see the previous file or the new one, never a part.
//
// The temporary name is a dot, the target's name, ".qrvtmp-" and six letters
// or digits (".PZ.TXT.qrvtmp-a1B2c3"): hidden, and of a form no user gives a
// file by accident. IsLeftoverTempName recognises it, so that temporary files
// of a process that was killed can be removed later, and only those. Until it
// is renamed the file is listed for removal on SIGTERM and SIGINT
// (interrupt_cleanup.h), and the destructor removes it.
//
// Writes are buffered. Every file operation goes through the default Env
// (env/env.h). Not thread-safe; owned by its creator.
#ifndef QRV_PLATFORM_TEMP_FILE_H_
#define QRV_PLATFORM_TEMP_FILE_H_

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/env/env.h"

namespace qrv {

class TempFile {
 public:
  // Creates the temporary file with the permission bits `mode`. Raises
  // InOutError naming the target, also when a directory stands at the target
  // (it could never be replaced).
  explicit TempFile(std::string target, unsigned mode = 0644);
  ~TempFile();
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;

  void Write(std::string_view bytes);
  // Bytes written so far.
  int64_t Size() const { return flushed_ + static_cast<int64_t>(buffer_.size()); }
  // Drops everything written after the first `size` bytes.
  void Truncate(int64_t size);
  // Writes out the buffer, flushes the data to the device and closes the
  // file. Raises InOutError.
  void Finish();
  // Renames the finished file over the target. Raises InOutError.
  void RenameIntoPlace();

  const std::string& Target() const { return target_; }
  const std::string& Path() const { return path_; }

 private:
  void Flush();
  [[noreturn]] void Raise(const char* what, int err) const;

  std::string target_;
  std::string path_;
  std::unique_ptr<WritableFile> file_;  // null once finished
  int slot_ = -1;
  bool renamed_ = false;
  int64_t flushed_ = 0;
  std::string buffer_;
};

// Whether a directory entry's name is that of a temporary file of the target
// named target_name (a name without directory).
bool IsLeftoverTempName(std::string_view name, std::string_view target_name);
// Removes from dir the regular files with the temporary names of the given
// targets (left by a process that was killed); every other file stays. Only
// where no other process is writing such a file.
void RemoveLeftoverTempFiles(const std::string& dir, const std::vector<std::string>& target_names);
// Gives the file at target a second name of the temporary form beside it (a
// hard link), so that it can be put back after the target was replaced or
// removed; returns that name. "" when there is no file at target or the file
// system keeps no second names (errno tells which).
std::string LinkAside(const std::string& target);
// Flushes the directory's entries (names created, renamed or removed) to the
// device. Raises InOutError.
void SyncDirectory(const std::string& dir);

}  // namespace qrv

#endif  // QRV_PLATFORM_TEMP_FILE_H_
