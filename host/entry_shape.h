// The shape every queue entry has, whatever the job: six elements (queue id,
// company, user, the job's array, database name, log-file suffix), element 3
// an array. Checked by the host before a run, so that a misshapen entry is
// named instead of failing inside the job with an index error.
#ifndef QRV_HOST_ENTRY_SHAPE_H_
#define QRV_HOST_ENTRY_SHAPE_H_

#include <string>

#include "platform/variant.h"

namespace qrv {

// What is wrong with the shape of `entry`; empty when nothing is.
std::string EntryShapeProblem(const Variant& entry);
// The name of element `index` of a queue entry ("user"); empty past the sixth.
std::string EntryElementName(size_t index);

}  // namespace qrv

#endif  // QRV_HOST_ENTRY_SHAPE_H_
