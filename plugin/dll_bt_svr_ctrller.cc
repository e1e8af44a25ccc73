#include "plugin/dll_bt_svr_ctrller.h"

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

std::u16string Utf8ToWide(const std::string& text) {
  std::u16string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    uint32_t cp = 0xFFFD;
    size_t len = 1;
    if (c < 0x80) {
      cp = c;
    } else if ((c & 0xE0) == 0xC0) {
      len = 2;
      cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      len = 3;
      cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      len = 4;
      cp = c & 0x07;
    } else {
      len = 0;
    }
    bool ok = len > 0 && i + len <= text.size();
    for (size_t k = 1; ok && k < len; ++k) {
      unsigned char cc = static_cast<unsigned char>(text[i + k]);
      if ((cc & 0xC0) != 0x80) ok = false;
      cp = (cp << 6) | (cc & 0x3F);
    }
    if (!ok) {
      out += char16_t(0xFFFD);
      ++i;
      continue;
    }
    i += len;
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out += static_cast<char16_t>(0xD800 + (cp >> 10));
      out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    } else {
      out += static_cast<char16_t>(cp);
    }
  }
  return out;
}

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
  std::unique_ptr<TdmBatch> module = std::move(module_);
  try {
    module.reset();
  } catch (...) {
  }
  destroying_ = false;
}

}  // namespace qrv
