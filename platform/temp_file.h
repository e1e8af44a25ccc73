// TempFile: a file written under a temporary name beside its target and
// renamed over the target only when it is complete, so that readers of the
// target see the previous file or the new one, never a part.
//
// The temporary name is the target's name followed by ".tmp-" and six
// characters; IsLeftoverTempName recognises it, so that temporary files of
// a process that was killed can be removed later. Until it is renamed the
// file is listed for removal on SIGTERM and SIGINT (interrupt_cleanup.h),
// and the destructor removes it.
//
// Writes are buffered. The writes, the flush and the rename go through the
// file layer (file_layer.h). Not thread-safe; owned by its creator.
#ifndef QRV_PLATFORM_TEMP_FILE_H_
#define QRV_PLATFORM_TEMP_FILE_H_

#include <cstdint>
#include <string>
#include <string_view>

namespace qrv {

class TempFile {
 public:
  // Creates the temporary file. Raises InOutError naming the target, also
  // when a directory stands at the target (it could never be replaced).
  explicit TempFile(std::string target);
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
  int fd_ = -1;
  int slot_ = -1;
  bool renamed_ = false;
  int64_t flushed_ = 0;
  std::string buffer_;
};

// Whether a directory entry's name has the form of a temporary file's name.
bool IsLeftoverTempName(std::string_view name);
// Removes the files with temporary names from dir (left by a process that
// was killed); with a target name, only the temporary files of that target.
// Only where no other process is writing such a file.
void RemoveLeftoverTempFiles(const std::string& dir, std::string_view target_name = {});
// Flushes the directory's entries (names created, renamed or removed) to the
// device. Raises InOutError.
void SyncDirectory(const std::string& dir);

}  // namespace qrv

#endif  // QRV_PLATFORM_TEMP_FILE_H_
