/*
 * Polls Directory::TryLock every 50 ms until it succeeds or the wait runs out; dir_ then holds the
 * lock for the object's lifetime.
 */
#include "platform/directory_lock.h"

#include <cerrno>
#include <cstring>
#include <thread>

#include "platform/exception.h"

namespace qrv {

DirectoryLock::DirectoryLock(const std::string& dir, std::chrono::milliseconds wait) {
  if (const int err = Env::Default()->OpenDirectory(dir, &dir_)) {
    throw InOutError("Cannot open the directory " + dir + ": " + std::strerror(err), err);
  }
  const auto deadline = std::chrono::steady_clock::now() + wait;
  for (;;) {
    const int err = dir_->TryLock();
    if (err == 0) return;
    // Only EWOULDBLOCK and EINTR are retried; any other error fails at once.
    if (err != EWOULDBLOCK && err != EINTR) {
      throw InOutError("Cannot lock the directory " + dir + ": " + std::strerror(err), err);
    }
    // The deadline is checked after a failed attempt, so a zero wait still tries once.
    if (std::chrono::steady_clock::now() >= deadline) {
      // Whole seconds, rounded down: a 1500 ms wait reads "1 s".
      const long long seconds = std::chrono::duration_cast<std::chrono::seconds>(wait).count();
      throw InOutError(
          "The directory " + dir + " is locked by another process (waited " + std::to_string(seconds) + " s)",
          err);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

// The Directory releases the lock when it goes.
DirectoryLock::~DirectoryLock() = default;

}  // namespace qrv
