// The library's start-up block: bind the job class of this plug-in.
#include "jobs/glex07/glex07_module.h"
#include "plugin/class_vars.h"

namespace {
struct BindJobClass {
  BindJobClass() {
    qrv::dmBatchClass = []() -> std::unique_ptr<qrv::TdmBatch> { return std::make_unique<qrv::TdmGlex07>(); };
  }
} bind_job_class;
}  // namespace
