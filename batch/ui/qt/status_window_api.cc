// The progress window's C interface (batch/ui/status_window_api.h), the part
// of the UI library that a plug-in calls. No exception leaves it.
#include "batch/ui/status_window_api.h"

#include <QApplication>
#include <cstring>
#include <exception>
#include <string>

#include "batch/ui/qt/status_window.h"
#include "codepage/ui/display_check.h"

namespace {

void CopyError(const std::string& text, char* error, size_t error_size) {
  if (error == nullptr || error_size == 0) return;
  const size_t n = text.size() < error_size - 1 ? text.size() : error_size - 1;
  std::memcpy(error, text.data(), n);
  error[n] = '\0';
}

// The process's Qt application: made here when the host has none, once its
// display is known to answer (Qt would end the process otherwise). It lives
// as long as the process (the library is never unloaded). False with the
// reason when the display cannot be used.
bool EnsureApplication(std::string* reason) {
  if (QApplication::instance() != nullptr) return true;
  if (!qrv::ui::DisplayAnswers(reason)) return false;
  static int argc = 1;
  static char name[] = "qrvbatch";
  static char* argv[] = {name, nullptr};
  static QApplication* app = new QApplication(argc, argv);
  (void)app;
  return true;
}

}  // namespace

extern "C" QRV_EXPORT void* QrvStatusCreate(const qrv::ProgressWindowRules* rules, char* error,
                                            size_t error_size) {
  try {
    std::string reason;
    if (!EnsureApplication(&reason)) {
      CopyError(reason, error, error_size);
      return nullptr;
    }
    return new qrv::ui::TfrmStatusWindow(rules != nullptr ? *rules : qrv::ProgressWindowRules{});
  } catch (const std::exception& e) {
    CopyError(e.what(), error, error_size);
  } catch (...) {
    CopyError("unknown error", error, error_size);
  }
  return nullptr;
}

extern "C" QRV_EXPORT int QrvStatusStart(void* window, const char* kind, const char* id, int min, int max,
                                         char* error, size_t error_size) {
  try {
    static_cast<qrv::ui::TfrmStatusWindow*>(window)->Start(kind, id, min, max);
    return 0;
  } catch (const std::exception& e) {
    CopyError(e.what(), error, error_size);
  } catch (...) {
    CopyError("unknown error", error, error_size);
  }
  return -1;
}

extern "C" QRV_EXPORT void QrvStatusStep(void* window) {
  try {
    static_cast<qrv::ui::TfrmStatusWindow*>(window)->Step();
  } catch (...) {
    // A repaint that fails costs the picture, not the run.
  }
}

extern "C" QRV_EXPORT void QrvStatusDestroy(void* window) {
  delete static_cast<qrv::ui::TfrmStatusWindow*>(window);
}
