/*
 * Thin wrappers over POSIX calls and the default Env for the user, paths and directories, plus an
 * atomic whole-file write built on TempFile.
 */
#include "platform/os.h"

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/env/env.h"
#include "platform/temp_file.h"

namespace qrv {

namespace fs = std::filesystem;

std::string LoginUserName() {
  struct passwd pw;
  struct passwd* result = nullptr;
  char buf[4096];
  // The buffer holds the entry's strings; when getpwuid_r fails, finds no entry or gives no name,
  // the USER variable is used instead.
  if (getpwuid_r(geteuid(), &pw, buf, sizeof buf, &result) == 0 && result != nullptr && result->pw_name) {
    return result->pw_name;
  }
  const char* env = std::getenv("USER");
  return env ? env : "";
}

std::string TempDirectory() { return Env::Default()->TempDirectory(); }

std::string ExecutableDir() {
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec || !exe.has_parent_path()) return ".";
  return exe.parent_path().string();
}

bool FileExists(const std::string& path) {
  return !path.empty() && Env::Default()->KindOf(path, true) == FileKind::kRegular;
}

bool DirectoryExists(const std::string& path) {
  return !path.empty() && Env::Default()->KindOf(path, true) == FileKind::kDirectory;
}

bool ForceDirectories(const std::string& path) {
  if (path.empty()) {
    errno = ENOENT;
    return false;
  }
  if (DirectoryExists(path)) return true;
  // Each missing directory from the top down. Another process may make one
  // meanwhile; what counts is that it is there.
  Env* env = Env::Default();
  int err = 0;
  // Starting the search at 1 keeps a leading '/' in the first part; for "/a/b/" the parts are
  // "/a", "/a/b" and "/a/b/", the last skipped for its trailing '/'.
  for (size_t end = path.find('/', 1);; end = path.find('/', end + 1)) {
    const std::string part = path.substr(0, end);
    if (part.back() != '/' && !DirectoryExists(part)) {
      const int e = env->CreateDir(part);
      if (e != 0 && e != EEXIST) err = e;
    }
    if (end == std::string::npos) break;
  }
  if (DirectoryExists(path)) return true;
  // When no step failed with anything but EEXIST yet the path is still no directory, as for an
  // existing file "x.txt", errno becomes ENOTDIR.
  errno = err != 0 ? err : ENOTDIR;
  return false;
}

std::string ToPlatformPath(std::string_view path) {
  std::string out(path);
  for (char& c : out) {
    if (c == '\\') c = '/';
  }
  return out;
}

void WriteFileAtomically(const std::string& path, std::string_view bytes, unsigned mode) {
  TempFile file(path, mode);
  file.Write(bytes);
  file.RenameIntoPlace();
  const size_t slash = path.find_last_of('/');
  // The directory holding the renamed entry: "." for a bare name, "/" for a file in the root.
  SyncDirectory(slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash));
}

}  // namespace qrv
