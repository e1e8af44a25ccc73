#include "host/host_paths.h"

#include <sys/stat.h>

#ifndef QRV_INSTALLED_LIBDIR
#define QRV_INSTALLED_LIBDIR "../lib/qrv"
#endif

namespace qrv {

std::string PrivateLibraryDir() {
  const std::string exe_dir = ExecutableDir();
  const std::string installed = exe_dir + "/" + QRV_INSTALLED_LIBDIR;
  struct stat st;
  if (stat(installed.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return installed;
  return exe_dir + "/../lib";
}

}  // namespace qrv
