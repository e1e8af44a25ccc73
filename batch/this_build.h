// Which build of the plug-in this code is part of: its entry of the table of
// what differs between the builds (batch/build_traits.h).
//
// Declared here for the framework and the jobs; defined once per plug-in
// (plugin/this_build.cc, compiled with the plug-in's QRV_SECOND_BUILD
// constant): every binary that holds the batch framework links exactly one of
// the object libraries qrv_build_first and qrv_build_second.
#ifndef QRV_BATCH_THIS_BUILD_H_
#define QRV_BATCH_THIS_BUILD_H_

#include "batch/build_traits.h"

namespace qrv {

const BuildTraits& ThisBuild();

}  // namespace qrv

#endif  // QRV_BATCH_THIS_BUILD_H_
