/*
 * Loads a plug-in library, looks up its controller factory and keeps the controller it returns,
 * leaving plugin empty on every failure.
 */
#include "platform/plugin_library.h"

#include <exception>
#include <utility>

namespace qrv {

bool LoadPlugin(const std::string& path, LoadedPlugin& plugin, std::string* error) {
  // The old controller is destroyed while the library it came from is still loaded, and only then
  // is the library unloaded.
  plugin.controller.reset();
  plugin.library.Unload();
  auto fail = [&](const std::string& reason) {
    if (error != nullptr) *error = reason;
    plugin.library.Unload();
    return false;
  };
  std::string reason;
  if (!plugin.library.Load(path, &reason)) return fail("Cannot load the plug-in " + path + ": " + reason);
  auto get_controller = reinterpret_cast<GetSvrControllerFn>(plugin.library.Symbol(kGetSvrControllerSymbol));
  if (get_controller == nullptr) {
    return fail("The plug-in " + path + " does not export " + kGetSvrControllerSymbol);
  }
  try {
    // Exceptions from the plug-in's factory are caught here and turned into the error text.
    plugin.controller.reset(get_controller());
  } catch (const std::exception& e) {
    return fail("The plug-in " + path + " handed out no controller: " + ErrorText(e));
  } catch (...) {
    return fail("The plug-in " + path + " handed out no controller");
  }
  if (!plugin.controller) {
    return fail("The plug-in " + path + " handed out no controller (its alert log says why)");
  }
  return true;
}

}  // namespace qrv
