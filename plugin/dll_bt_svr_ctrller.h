// TDLLBTSvrCtrller: the batch controller. It creates the job module of the
// library's job class on the first Execute, runs it, and answers the result
// and message texts as wide strings. It owns the module.
#ifndef QRV_PLUGIN_DLL_BT_SVR_CTRLLER_H_
#define QRV_PLUGIN_DLL_BT_SVR_CTRLLER_H_

#include <memory>
#include <string>

#include "batch/batch_module.h"
#include "platform/svr_controller.h"

namespace qrv {

class TDLLBTSvrCtrller : public TDLLBaseSvrController {
 public:
  TDLLBTSvrCtrller() = default;
  ~TDLLBTSvrCtrller() override;

  void Reserved() override {}
  void GetResult(std::u16string& result) override;
  void GetMessage(std::u16string& result) override;
  void Execute(const Variant& params) override;
  void FreeModule() override;

  // The job module; null until the first Execute.
  TdmBatch* Module() const { return module_.get(); }

  static TDLLBaseSvrController* Create() { return new TDLLBTSvrCtrller(); }

 private:
  std::unique_ptr<TdmBatch> module_;
  bool destroying_ = false;
};

// UTF-8 to UTF-16 (the platform's ANSI code page is UTF-8). Malformed bytes
// become U+FFFD.
std::u16string Utf8ToWide(const std::string& text);

}  // namespace qrv

#endif  // QRV_PLUGIN_DLL_BT_SVR_CTRLLER_H_
