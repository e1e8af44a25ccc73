// The library's one export.
#include "plugin/class_vars.h"
#include "platform/svr_controller.h"

extern "C" __attribute__((visibility("default"))) qrv::TDLLBaseSvrController* GetSvrController() {
  if (qrv::DLLSvrControllerClass == nullptr) {
    throw qrv::Exception("QRV DLL Internal Error :\rNot Assign \"DLLSvrControllerClass\" varible");
  }
  return qrv::DLLSvrControllerClass();
}
