// A batch plug-in loaded from its file: the shared library and the controller
// its exported GetSvrController handed out. The host loads the plug-in it runs
// this way, the batch framework its sibling plug-ins.
//
// The controller is destroyed before the library is unloaded (member order).
// Move-only; used by one thread at a time.
#ifndef QRV_PLATFORM_PLUGIN_LIBRARY_H_
#define QRV_PLATFORM_PLUGIN_LIBRARY_H_

#include <memory>
#include <string>

#include "platform/shared_library.h"
#include "platform/svr_controller.h"

namespace qrv {

struct LoadedPlugin {
  SharedLibrary library;
  std::unique_ptr<TDLLBaseSvrController> controller;
};

// Loads the plug-in at path and takes its controller. On failure returns
// false, holds nothing, and *error (when given) names the file and the cause:
// the loader's reason, the missing export, or the exception raised by
// GetSvrController (an exception of no standard type and a null controller
// say that it handed out none).
bool LoadPlugin(const std::string& path, LoadedPlugin& plugin, std::string* error = nullptr);

}  // namespace qrv

#endif  // QRV_PLATFORM_PLUGIN_LIBRARY_H_
