// The one export of the services library: the automation factory. An
// exception (out of memory) passes to the automation layer, which reports it.
#include "services/service_objects.h"

extern "C" __attribute__((visibility("default"))) qrv::AutomationObject* QrvCreateObject(
    const char* prog_id) {
  if (prog_id == nullptr) return nullptr;
  return qrv::services::CreateServiceObject(prog_id).release();
}
