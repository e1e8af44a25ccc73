#include "platform/automation.h"

#include <exception>
#include <utility>

#include "platform/os.h"
#include "platform/registry.h"
#include "platform/shared_library.h"
#include "platform/trim.h"

namespace qrv {

namespace {

[[noreturn]] void Fail(const std::string& prog_id, const std::string& reason) {
  throw AutomationError("Cannot create automation object '" + prog_id + "': " + reason);
}

// The library named by a registration. A relative name counts from the
// directory of the registry file, so that an installation directory can be
// moved together with its registry file.
std::string ResolveLibraryPath(const std::string& registered) {
  std::string path = ToPlatformPath(TrimSpaceAndControlsView(registered));
  if (path.empty() || path.front() == '/') return path;
  std::string registry = RegistryFilePath();
  size_t slash = registry.find_last_of('/');
  if (slash == std::string::npos) return path;
  return registry.substr(0, slash + 1) + path;
}

// An exception raised inside a service library is an object of that
// library's code (its virtual functions live there). A caller commonly
// releases the service in its handler, and the library is unloaded with its
// last object, while the exception is still being handled; every use of the
// exception after that, its destruction included, would run unloaded code. So
// the exception is raised anew as an object of this code, of the same class
// for the system's own exception classes, with the same message and details.
class ForeignException : public Exception {
 public:
  ForeignException(const std::string& message, std::string class_name)
      : Exception(message), class_name_(std::move(class_name)) {}
  const char* ClassName() const override { return class_name_.c_str(); }

 private:
  std::string class_name_;
};

[[noreturn]] void RethrowAsOwn(const std::string& method) {
  try {
    throw;
  } catch (const DBEngineError& e) {
    throw DBEngineError(e.Message(), e.Entries());
  } catch (const OSError& e) {
    throw OSError(e.Message(), e.Code());
  } catch (const InOutError& e) {
    throw InOutError(e.Message(), e.Code());
  } catch (const AutomationError& e) {
    throw AutomationError(e.Message());
  } catch (const VariantBoundsError&) {
    throw VariantBoundsError();
  } catch (const VariantConvertError& e) {
    throw VariantConvertError(e.Message());
  } catch (const Exception& e) {
    if (std::string(e.ClassName()) == "Exception") throw Exception(e.Message());
    throw ForeignException(e.Message(), e.ClassName());
  } catch (const std::exception& e) {
    throw AutomationError("Method '" + method + "' failed: " + ErrorText(e));
  } catch (...) {
    throw AutomationError("Method '" + method + "' failed with an unknown exception");
  }
}

}  // namespace

Variant OleObject::Call(const std::string& method, const std::vector<Variant>& args) {
  if (object_ == nullptr) throw AutomationError("Cannot call method '" + method + "': no object assigned");
  try {
    return object_->Invoke(method, args);
  } catch (...) {
    RethrowAsOwn(method);
  }
}

void OleObject::Clear() {
  // The object's code lives in the library: release the object first.
  object_.reset();
  library_.reset();
}

OleObject CreateOleObject(const std::string& prog_id) {
  // A backslash would address another key of the registry, not a class.
  if (TrimSpaceAndControlsView(prog_id).empty() || prog_id.find('\\') != std::string::npos) {
    Fail(prog_id, "invalid class identifier");
  }
  const std::string key_path = "HKEY_CLASSES_ROOT\\" + prog_id + "\\InprocServer32";
  std::optional<RegistryKey> key = RegistryKey::Open(key_path);
  if (!key) Fail(prog_id, "class not registered (no key " + key_path + " in " + RegistryFilePath() + ")");
  std::string registered = key->ValueOr("");
  if (TrimSpaceAndControlsView(registered).empty()) {
    Fail(prog_id, "class not registered (key " + key_path + " names no library)");
  }
  const std::string path = ResolveLibraryPath(registered);

  auto library = std::make_shared<SharedLibrary>();
  std::string error;
  if (!library->Load(path, &error)) Fail(prog_id, "library " + path + " cannot be loaded: " + error);
  auto factory = reinterpret_cast<AutomationFactory>(library->Symbol(kAutomationFactorySymbol));
  if (factory == nullptr) {
    Fail(prog_id, "library " + path + " does not export " + std::string(kAutomationFactorySymbol));
  }

  AutomationObject* raw = nullptr;
  try {
    raw = factory(prog_id.c_str());
  } catch (const std::exception& e) {
    Fail(prog_id, "library " + path + " failed to create it: " + ErrorText(e));
  }
  if (raw == nullptr) Fail(prog_id, "library " + path + " does not serve this class");

  OleObject result;
  // The deleter holds the library too, so that however the holders are
  // copied, assigned or destroyed, the object is deleted while its code is loaded.
  result.object_ = std::shared_ptr<AutomationObject>(raw, [library](AutomationObject* o) { delete o; });
  result.library_ = std::move(library);
  return result;
}

}  // namespace qrv
