// DirectoryLock: an exclusive lock on a directory itself (Directory::TryLock
// of the default Env: flock on the directory's own descriptor; no lock file),
// held for the object's lifetime. Processes that write a set of files into
// one directory take it so that they follow one another instead of mixing
// their files.
#ifndef QRV_PLATFORM_DIRECTORY_LOCK_H_
#define QRV_PLATFORM_DIRECTORY_LOCK_H_

#include <chrono>
#include <memory>
#include <string>

#include "platform/env/env.h"

namespace qrv {

class DirectoryLock {
 public:
  // Waits up to `wait` for the lock. Raises InOutError naming the directory
  // when it cannot be opened or is still locked by another process after
  // the wait.
  DirectoryLock(const std::string& dir, std::chrono::milliseconds wait);
  ~DirectoryLock();
  DirectoryLock(const DirectoryLock&) = delete;
  DirectoryLock& operator=(const DirectoryLock&) = delete;

 private:
  std::unique_ptr<Directory> dir_;
};

}  // namespace qrv

#endif  // QRV_PLATFORM_DIRECTORY_LOCK_H_
