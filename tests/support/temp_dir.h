// Test-only: a fresh directory in the temporary directory, removed with all it
// holds when the object goes. Raises when it cannot be made.
#ifndef QRV_TESTS_SUPPORT_TEMP_DIR_H_
#define QRV_TESTS_SUPPORT_TEMP_DIR_H_

#include <string>

namespace qrv::testing {

class TempDir {
 public:
  // A directory named prefix plus six random characters under TMPDIR (or /tmp).
  explicit TempDir(const std::string& prefix = "qrv");
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  // The directory, without a trailing slash.
  const std::string& Path() const { return path_; }
  // Path() + "/" + name.
  std::string File(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

}  // namespace qrv::testing

#endif  // QRV_TESTS_SUPPORT_TEMP_DIR_H_
