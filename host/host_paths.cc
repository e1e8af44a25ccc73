#include "host/host_paths.h"

#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#ifndef QRV_INSTALLED_LIBDIR
#define QRV_INSTALLED_LIBDIR "../lib/qrv"
#endif

namespace qrv {

std::string ExecutableDir() {
  char buf[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return ".";
  std::string path(buf, static_cast<size_t>(n));
  return path.substr(0, path.find_last_of('/'));
}

std::string PrivateLibraryDir() {
  const std::string exe_dir = ExecutableDir();
  const std::string installed = exe_dir + "/" + QRV_INSTALLED_LIBDIR;
  struct stat st;
  if (stat(installed.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return installed;
  return exe_dir + "/../lib";
}

}  // namespace qrv
