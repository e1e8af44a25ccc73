/*
 * Chooses the plug-in directory: the installed private library directory beside the executable
 * when it exists, otherwise ../lib.
 */
#include "host/host_paths.h"

#include "platform/os.h"

#ifndef QRV_INSTALLED_LIBDIR
#define QRV_INSTALLED_LIBDIR "../lib/qrv"
#endif

namespace qrv {

std::string PrivateLibraryDir() {
  const std::string exe_dir = ExecutableDir();
  const std::string installed = exe_dir + "/" + QRV_INSTALLED_LIBDIR;
  if (DirectoryExists(installed)) return installed;
  return exe_dir + "/../lib";
}

}  // namespace qrv
