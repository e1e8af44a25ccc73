// The two process-wide class variables that bind this library's controller
// class and job class. Written only while the library starts, read-only
// afterwards.
#ifndef QRV_PLUGIN_CLASS_VARS_H_
#define QRV_PLUGIN_CLASS_VARS_H_

#include <memory>

#include "batch/batch_module.h"
#include "platform/svr_controller.h"

namespace qrv {

using ControllerClass = TDLLBaseSvrController* (*)();
using BatchModuleClass = std::unique_ptr<TdmBatch> (*)();

// The controller class GetSvrController instantiates; null until set.
extern ControllerClass DLLSvrControllerClass;
// The batch module class the controller instantiates; null until set.
extern BatchModuleClass dmBatchClass;

}  // namespace qrv

#endif  // QRV_PLUGIN_CLASS_VARS_H_
