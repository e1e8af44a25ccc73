// RunParameters: what a run of a batch job is asked to do, as taken from the
// host's parameter array at the start of the run (and the user's group, read
// once for the user). Written only by the intake of TdmBatch::Run; the batch
// phase and the jobs read them.
#ifndef QRV_BATCH_RUN_PARAMETERS_H_
#define QRV_BATCH_RUN_PARAMETERS_H_

#include <string>

#include "platform/variant.h"

namespace qrv {

struct RunParameters {
  // Elements 0..5 of the host's array: queue id, company id, user id, the
  // job's parameter array, company database name, log suffix.
  std::string QueueID, CompanyID, UserID;
  Variant JobParams;
  std::string DataBaseName, LogSuffix;
  // The job's own identifier, set by the job before the run.
  std::string BatchID;
  // The group of UserID (empty when the user has no row).
  std::string UserGroup;
};

}  // namespace qrv

#endif  // QRV_BATCH_RUN_PARAMETERS_H_
