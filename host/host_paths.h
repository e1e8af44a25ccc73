// Where the host finds the libraries it ships with.
#ifndef QRV_HOST_HOST_PATHS_H_
#define QRV_HOST_HOST_PATHS_H_

#include <string>

#include "platform/os.h"

namespace qrv {

// The directory of the plug-ins and the services library: the private library
// directory of an installation (given at build time relative to the
// executable, e.g. ../lib/qrv), or ../lib beside the executable when run from
// the build tree.
std::string PrivateLibraryDir();

}  // namespace qrv

#endif  // QRV_HOST_HOST_PATHS_H_
