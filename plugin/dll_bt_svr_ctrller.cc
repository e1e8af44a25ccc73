/*
 * Supplies the batch controller and the two class variables: a static object binds the
 * controller's Create at start-up, Execute makes the job module from dmBatchClass once and reuses
 * it afterwards, and the result and message texts fall back to fixed answers while no module
 * exists.
 */
#include "plugin/dll_bt_svr_ctrller.h"

#include "platform/unicode.h"
#include "plugin/class_vars.h"

namespace qrv {

ControllerClass DLLSvrControllerClass = nullptr;
BatchModuleClass dmBatchClass = nullptr;

namespace {
// The unit's initialisation: bind the controller class.
struct BindControllerClass {
  BindControllerClass() { DLLSvrControllerClass = &TDLLBTSvrCtrller::Create; }
} bind_controller_class;
}  // namespace

std::u16string Utf8ToWide(const std::string& text) { return Utf8ToUtf16(text); }

TDLLBTSvrCtrller::~TDLLBTSvrCtrller() { FreeModule(); }

void TDLLBTSvrCtrller::GetResult(std::u16string& result) {
  result = module_ ? Utf8ToWide(module_->ResultText) : u"-1";
}

void TDLLBTSvrCtrller::GetMessage(std::u16string& result) {
  result = module_ ? Utf8ToWide(module_->MessageText) : u"Com Does not Execute!";
}

void TDLLBTSvrCtrller::Execute(const Variant& params) {
  Variant copy(params);
  if (!module_) {
    if (dmBatchClass == nullptr) {
      throw Exception("QRV DLL Internal Error :\rNot Assign \"dmBatchClass\" varible");
    }
    module_ = dmBatchClass();
  }
  module_->Run(copy);
}

void TDLLBTSvrCtrller::FreeModule() {
  if (!module_ || destroying_) return;
  destroying_ = true;
  // module_ is emptied before the module is destroyed, so during and after destruction the texts
  // give the fixed answers, and destroying_ turns away a FreeModule reached meanwhile.
  std::unique_ptr<TdmBatch> module = std::move(module_);
  try {
    module.reset();
  } catch (...) {
  }
  destroying_ = false;
}

}  // namespace qrv
