// Opening a file of a set for reading, through the product's regular-file
// check. Only a regular file is read: a FIFO
// named like a data file would block until a writer came, a device such as
// /dev/zero would never end, and a directory holds no lines. The file is
// opened first and then examined, so that what is checked is what is read.
// Opened and read through the default Env. Move-only; one owner.
#ifndef QRV_HOST_VALIDATE_INPUT_FILE_H_
#define QRV_HOST_VALIDATE_INPUT_FILE_H_

#include <memory>
#include <string>

#include "platform/env/env.h"

namespace qrv::validate {

class InputFile {
 public:
  // Opens path. Never raises: a failure leaves the file closed with the reason.
  static InputFile Open(const std::string& path);

  InputFile(InputFile&& other) noexcept = default;
  InputFile& operator=(InputFile&& other) noexcept = default;
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;
  ~InputFile();

  bool IsOpen() const { return file_ != nullptr; }
  // Nothing of that name is there (a link to nothing included).
  bool Missing() const { return missing_; }
  // Why the file is not open: the system's reason ("Too many levels of
  // symbolic links", "File name too long", "Permission denied") or "not a
  // regular file (a FIFO)" and the like.
  const std::string& Reason() const { return reason_; }

  // Reads up to size bytes; the count, 0 at the end of the file. Raises
  // std::runtime_error naming path on a read error.
  size_t Read(char* buffer, size_t size, const std::string& path);

 private:
  InputFile() = default;
  std::unique_ptr<ReadableFile> file_;
  bool missing_ = false;
  std::string reason_;
};

}  // namespace qrv::validate

#endif  // QRV_HOST_VALIDATE_INPUT_FILE_H_
