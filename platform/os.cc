#include "platform/os.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/exception.h"
#include "platform/temp_file.h"

namespace qrv {

namespace fs = std::filesystem;

std::string LoginUserName() {
  struct passwd pw;
  struct passwd* result = nullptr;
  char buf[4096];
  if (getpwuid_r(geteuid(), &pw, buf, sizeof buf, &result) == 0 && result != nullptr && result->pw_name) {
    return result->pw_name;
  }
  const char* env = std::getenv("USER");
  return env ? env : "";
}

std::string TempDirectory() {
  const char* t = std::getenv("TMPDIR");
  if (t != nullptr && *t != '\0') return t;
  return "/tmp";
}

std::string ExecutableDir() {
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec || !exe.has_parent_path()) return ".";
  return exe.parent_path().string();
}

bool FileExists(const std::string& path) {
  std::error_code ec;
  return !path.empty() && fs::is_regular_file(path, ec);
}

bool DirectoryExists(const std::string& path) {
  std::error_code ec;
  return !path.empty() && fs::is_directory(path, ec);
}

bool ForceDirectories(const std::string& path) {
  if (path.empty()) return false;
  std::error_code ec;
  fs::create_directories(path, ec);
  // Another process may have made the directory meanwhile; what counts is
  // that it is there.
  return DirectoryExists(path);
}

std::string ToPlatformPath(std::string_view path) {
  std::string out(path);
  for (char& c : out) {
    if (c == '\\') c = '/';
  }
  return out;
}

void WriteFileAtomically(const std::string& path, std::string_view bytes, unsigned mode) {
  TempFile file(path);
  if (chmod(file.Path().c_str(), static_cast<mode_t>(mode)) != 0) {
    const int err = errno;
    throw InOutError("Cannot set the permissions of " + path + ": " + std::strerror(err), err);
  }
  file.Write(bytes);
  file.RenameIntoPlace();
  const size_t slash = path.find_last_of('/');
  SyncDirectory(slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash));
}

}  // namespace qrv
