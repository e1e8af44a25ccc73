// The library's one export. No exception leaves it: the host calls it
// through a C function pointer, so a failure to hand out a controller is
// written to the alert log and the host receives null.
#include <exception>

#include "platform/svr_controller.h"
#include "plugin/class_vars.h"
#include "profile/alert_log.h"

extern "C" __attribute__((visibility("default"))) qrv::TDLLBaseSvrController* GetSvrController() noexcept {
  try {
    if (qrv::DLLSvrControllerClass == nullptr) {
      throw qrv::Exception("QRV DLL Internal Error :\rNot Assign \"DLLSvrControllerClass\" varible");
    }
    return qrv::DLLSvrControllerClass();
  } catch (const std::exception& e) {
    qrv::LogException(&e, "GetSvrController", "No controller was handed out.");
  } catch (...) {
    qrv::LogException(nullptr, "GetSvrController", "No controller was handed out: an unknown exception.");
  }
  return nullptr;
}
