// The plug-in's public face: the server-controller interface that the host,
// a plug-in and the batch framework (for sibling plug-ins) share, and the one
// exported function that hands out a controller. It lives below all of them
// because it depends on nothing but Variant.
//
// The host loads a plug-in, calls GetSvrController, calls Execute with the
// parameter array, reads GetResult and GetMessage, and deletes the controller
// (which frees the job). The five operations keep this slot order; the
// virtual destructor comes after them. Host and plug-in are built from the
// same tree with the same compiler, so Variant and exceptions may cross.
// A controller is used by one thread at a time.
#ifndef QRV_PLATFORM_SVR_CONTROLLER_H_
#define QRV_PLATFORM_SVR_CONTROLLER_H_

#include <string>

#include "platform/variant.h"

namespace qrv {

class TDLLBaseSvrController {
 public:
  // Slot 0: does nothing; whatever the host passes is ignored.
  virtual void Reserved() = 0;
  // Slot 1: the job's result text, or "-1" before any Execute.
  virtual void GetResult(std::u16string& result) = 0;
  // Slot 2: the job's message text, or "Com Does not Execute!" before any Execute.
  virtual void GetMessage(std::u16string& result) = 0;
  // Slot 3: runs the job with the parameter array. Exceptions the job does
  // not catch reach the caller unchanged.
  virtual void Execute(const Variant& params) = 0;
  // Slot 4: frees the job module; safe to call repeatedly.
  virtual void FreeModule() = 0;
  virtual ~TDLLBaseSvrController() = default;
};

// The signature of the exported function "GetSvrController". The caller owns
// the returned controller. Never raises: null when the plug-in cannot hand
// one out (it writes the reason to its alert log).
using GetSvrControllerFn = TDLLBaseSvrController* (*)();
inline constexpr const char* kGetSvrControllerSymbol = "GetSvrController";

}  // namespace qrv

#endif  // QRV_PLATFORM_SVR_CONTROLLER_H_
