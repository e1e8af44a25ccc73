#include "platform/directory_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

#include "platform/exception.h"

namespace qrv {

DirectoryLock::DirectoryLock(const std::string& dir, std::chrono::milliseconds wait) {
  fd_ = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd_ < 0) {
    int err = errno;
    throw InOutError("Cannot open the directory " + dir + ": " + std::strerror(err), err);
  }
  const auto deadline = std::chrono::steady_clock::now() + wait;
  for (;;) {
    if (flock(fd_, LOCK_EX | LOCK_NB) == 0) return;
    const int err = errno;
    if (err != EWOULDBLOCK && err != EINTR) {
      close(fd_);
      throw InOutError("Cannot lock the directory " + dir + ": " + std::strerror(err), err);
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      close(fd_);
      const long long seconds = std::chrono::duration_cast<std::chrono::seconds>(wait).count();
      throw InOutError("The directory " + dir + " is locked by another process (waited " +
                           std::to_string(seconds) + " s)",
                       err);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

DirectoryLock::~DirectoryLock() {
  if (fd_ >= 0) close(fd_);  // closing the last descriptor releases the lock
}

}  // namespace qrv
