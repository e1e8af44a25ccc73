// The condition value a selection panel states, in the shapes the batch jobs
// read: in range mode the range form [chr(4), begin, end] from the two edits;
// otherwise the list form [chr(5), row, ...] from the list, each row as its
// caption, or as an array of caption and sub-items when it has sub-items.
#ifndef QRV_CLIENT_CONDITION_VALUE_H_
#define QRV_CLIENT_CONDITION_VALUE_H_

#include "platform/variant.h"

namespace qrv {

class TSelectPanel;

Variant PanelCondition(const TSelectPanel& panel);

}  // namespace qrv

#endif  // QRV_CLIENT_CONDITION_VALUE_H_
