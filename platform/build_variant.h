// The two builds of the batch plug-in.
//
// Both plug-ins are built from the same sources. Each holds one compile-time
// constant, answered by ThisBuild() (batch/this_build.h), which the code
// inside the plug-in reads at the few places where the builds differ. The
// libraries that both plug-ins share (profile readers, services, UI library)
// are built once and take the build as a run-time argument from the plug-in.
#ifndef QRV_PLATFORM_BUILD_VARIANT_H_
#define QRV_PLATFORM_BUILD_VARIANT_H_

namespace qrv {

enum class Build {
  kFirst,   // GLEX07S.so: language library, stamp time from the server, tally service
  kSecond,  // second-build/GLEX07S.so: language objects, stamp time from the run date,
            // variable manager, last period of the year before as opening balances
};

}  // namespace qrv

#endif  // QRV_PLATFORM_BUILD_VARIANT_H_
