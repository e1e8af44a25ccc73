/*
 * Sends each file operation through a test fault check before the real system call. InjectedFault
 * reads the fault variable at every call and keeps the last setting and a count of matching
 * operations under one mutex. It returns the error to report, or 0. WriteToFile, FlushToDevice,
 * RenameOver and RemoveFile report an injected error just as a failed system call would: false
 * with errno set, through Fail. WriteToFile then writes through WriteAll, which repeats write
 * until every byte is out.
 */
#include "platform/file_layer.h"

#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace qrv {

namespace {

constexpr const char* kFaultVariable = "QRV_TEST_FILE_FAULT";

enum class Operation { kWrite, kFlush, kRename, kRemove };

std::string_view OperationName(Operation op) {
  switch (op) {
    case Operation::kWrite:
      return "write";
    case Operation::kFlush:
      return "flush";
    case Operation::kRename:
      return "rename";
    case Operation::kRemove:
      return "remove";
  }
  return {};
}

// The error the system gives for such a failure.
int FaultError(Operation op) {
  switch (op) {
    case Operation::kWrite:
      return ENOSPC;
    case Operation::kFlush:
      return EIO;
    case Operation::kRename:
    case Operation::kRemove:
      return EACCES;
  }
  return EIO;
}

// The last part of a path, a trailing "/" (a directory's) not counted.
std::string_view LastPart(std::string_view path) {
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  // For example, "/a/b/" gives "b", "name" gives "name" and "/" gives "".
  const size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// The error a test asked for on this operation, 0 for none (always 0 unless
// the seam's variable is set).
int InjectedFault(Operation op, std::string_view target) {
  const char* env = std::getenv(kFaultVariable);
  if (env == nullptr) return 0;
  // These statics are shared by every operation and thread; the mutex guards setting and seen
  // together.
  static std::mutex mutex;
  static std::string setting;
  static int seen = 0;
  std::lock_guard<std::mutex> lock(mutex);
  // A changed value restarts the count, so N counts from the first matching operation under the
  // new setting.
  if (setting != env) {
    setting = env;
    seen = 0;
  }
  const std::string_view s = setting;
  const size_t first = s.find(':');
  // With no colon, or with an OPERATION other than this one, nothing is injected.
  if (first == std::string_view::npos || s.substr(0, first) != OperationName(op)) return 0;
  const size_t second = s.find(':', first + 1);
  // Without a second colon, NAME runs to the end and N stays 1. With "write:PZ.TXT:2", name is
  // "PZ.TXT" and from becomes 2.
  const std::string_view name = s.substr(first + 1, second == std::string_view::npos ? s.npos : second - first - 1);
  if (name != LastPart(target)) return 0;
  int from = 1;
  if (second != std::string_view::npos) {
    const auto res = std::from_chars(s.data() + second + 1, s.data() + s.size(), from);
    // An N that is not all digits or is below 1 is reported on stderr at each such operation, and
    // nothing is injected.
    if (res.ec != std::errc() || res.ptr != s.data() + s.size() || from < 1) {
      std::fprintf(stderr, "%s=%s: N must be a whole number from 1\n", kFaultVariable, env);
      return 0;
    }
  }
  // seen counts only operations that match both the operation and the name. With N=2 the first
  // passes (seen 1), and the second and every later one fail.
  return ++seen >= from ? FaultError(op) : 0;
}

bool Fail(int err) {
  errno = err;
  return false;
}

}  // namespace

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return Fail(EIO);
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

bool WriteToFile(int fd, std::string_view bytes, std::string_view target) {
  // An empty write neither consults the seam nor calls write, so it cannot fail and does not count
  // toward N.
  if (bytes.empty()) return true;
  if (const int err = InjectedFault(Operation::kWrite, target)) return Fail(err);
  return WriteAll(fd, bytes);
}

bool FlushToDevice(int fd, std::string_view target) {
  if (const int err = InjectedFault(Operation::kFlush, target)) return Fail(err);
  return ::fsync(fd) == 0;
}

bool RenameOver(const std::string& from, const std::string& target) {
  if (const int err = InjectedFault(Operation::kRename, target)) return Fail(err);
  return std::rename(from.c_str(), target.c_str()) == 0;
}

bool RemoveFile(const std::string& target) {
  if (const int err = InjectedFault(Operation::kRemove, target)) return Fail(err);
  return ::unlink(target.c_str()) == 0;
}

}  // namespace qrv
