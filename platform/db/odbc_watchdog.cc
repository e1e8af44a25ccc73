#include "platform/db/odbc_watchdog.h"

#include <dirent.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>

namespace qrv::db {

SocketSet OpenSockets() {
  SocketSet sockets;
  DIR* dir = opendir("/proc/self/fd");
  if (dir == nullptr) return sockets;
  while (const dirent* entry = readdir(dir)) {
    if (entry->d_name[0] < '0' || entry->d_name[0] > '9') continue;
    const int fd = std::atoi(entry->d_name);
    struct stat st;
    if (fstat(fd, &st) == 0 && S_ISSOCK(st.st_mode)) sockets.emplace(fd, st.st_ino);
  }
  closedir(dir);
  return sockets;
}

int NewStreamSocket(const SocketSet& before, const SocketSet& after) {
  int found = -1;
  for (const auto& socket : after) {
    if (before.count(socket) != 0) continue;
    int type = 0;
    socklen_t len = sizeof type;
    sockaddr_storage peer;
    socklen_t peer_len = sizeof peer;
    if (getsockopt(socket.first, SOL_SOCKET, SO_TYPE, &type, &len) != 0 || type != SOCK_STREAM ||
        getpeername(socket.first, reinterpret_cast<sockaddr*>(&peer), &peer_len) != 0)
      continue;
    if (found >= 0) return -1;
    found = socket.first;
  }
  return found;
}

CallWatchdog::CallWatchdog(int fd, std::chrono::milliseconds limit)
    : fd_(fd), limit_(limit), thread_([this] { Watch(); }) {}

CallWatchdog::~CallWatchdog() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  wake_.notify_one();
  thread_.join();
}

// Only the session's thread writes calls_: a plain store is enough, and
// cheaper per row than an atomic increment.
CallWatchdog::Call::Call(CallWatchdog* watchdog) : watchdog_(watchdog) {
  if (watchdog_ != nullptr && watchdog_->depth_++ == 0) watchdog_->Step();
}

CallWatchdog::Call::~Call() {
  if (watchdog_ != nullptr && --watchdog_->depth_ == 0) watchdog_->Step();
}

void CallWatchdog::Step() {
  calls_.store(calls_.load(std::memory_order_relaxed) + 1, std::memory_order_release);
}

// Looks at the calls a few times per limit (at most once a second): a call
// seen running with the same number for the whole limit has waited at least
// that long.
void CallWatchdog::Watch() {
  using Clock = std::chrono::steady_clock;
  const auto tick = std::clamp<std::chrono::milliseconds>(limit_ / 8, std::chrono::milliseconds(50),
                                                          std::chrono::milliseconds(1000));
  uint64_t seen = 0;
  Clock::time_point since;
  std::unique_lock<std::mutex> lock(mutex_);
  while (!stop_) {
    wake_.wait_for(lock, tick);
    if (stop_) break;
    const uint64_t calls = calls_.load(std::memory_order_acquire);
    if ((calls & 1) == 0) continue;
    const Clock::time_point now = Clock::now();
    if (calls != seen) {
      seen = calls;
      since = now;
    } else if (now - since >= limit_) {
      fired_.store(true);
      shutdown(fd_, SHUT_RDWR);
      break;
    }
  }
}

}  // namespace qrv::db
