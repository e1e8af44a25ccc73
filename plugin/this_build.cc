#include "batch/this_build.h"

#ifndef QRV_SECOND_BUILD
#error "compile with QRV_SECOND_BUILD=0 (first build) or 1 (second build)"
#endif

namespace qrv {

// The one place where a binary chooses its build.
const BuildTraits& ThisBuild() { return BuildTraitsOf(QRV_SECOND_BUILD ? Build::kSecond : Build::kFirst); }

}  // namespace qrv
