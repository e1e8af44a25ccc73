// The POSIX Env, internal to the seam's library: Env::Default() falls back
// to it.
#ifndef QRV_PLATFORM_ENV_POSIX_ENV_H_
#define QRV_PLATFORM_ENV_POSIX_ENV_H_

#include "platform/env/env.h"

namespace qrv {

// The one POSIX Env of the process; never null, never destroyed before exit.
Env* PosixDefaultEnv();

}  // namespace qrv

#endif  // QRV_PLATFORM_ENV_POSIX_ENV_H_
