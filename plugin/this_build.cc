#include "batch/this_build.h"

#ifndef QRV_SECOND_BUILD
#error "compile with QRV_SECOND_BUILD=0 (first build) or 1 (second build)"
#endif

namespace qrv {

namespace {
constexpr Build kThisBuild = QRV_SECOND_BUILD ? Build::kSecond : Build::kFirst;
}  // namespace

Build ThisBuild() { return kThisBuild; }

}  // namespace qrv
