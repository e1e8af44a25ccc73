// Automation objects: create an object by programmatic identifier, call its
// methods late-bound by name with Variant arguments and result, release it.
//
// HKEY_CLASSES_ROOT\<ProgID>\InprocServer32 (default value) in the registry
// file names the shared library that serves the identifier. The library
// exports the C factory `QrvCreateObject` (see AutomationFactory below). The
// library stays loaded while any object made by it is alive.
//
// Objects are used on the thread that created them.
#ifndef QRV_PLATFORM_AUTOMATION_H_
#define QRV_PLATFORM_AUTOMATION_H_

#include <memory>
#include <string>
#include <vector>

#include "platform/exception.h"
#include "platform/variant.h"

namespace qrv {

// What a service library implements for each of its objects.
class AutomationObject {
 public:
  virtual ~AutomationObject() = default;
  // Calls method `name` (matched without regard to ASCII case). Raises
  // qrv::Exception for an unknown method or a failure inside it.
  virtual Variant Invoke(const std::string& name, const std::vector<Variant>& args) = 0;
};

// The factory a service library exports as `extern "C"`: returns a new object
// for the identifier (owned by the caller, released with delete through the
// virtual destructor), or nullptr when the library does not serve it.
using AutomationFactory = AutomationObject* (*)(const char* prog_id);
inline constexpr const char* kAutomationFactorySymbol = "QrvCreateObject";

class QRV_EXPORT AutomationError : public Exception {
 public:
  using Exception::Exception;
  const char* ClassName() const override { return "EOleSysError"; }
};

// A held object: empty, or an object together with its library.
class OleObject {
 public:
  OleObject() = default;
  bool Empty() const { return object_ == nullptr; }
  // Late-bound call; AutomationError when empty.
  Variant Call(const std::string& method, const std::vector<Variant>& args = {});
  // Releases the object (and the library when no other object holds it).
  void Clear();

 private:
  friend OleObject CreateOleObject(const std::string& prog_id);
  std::shared_ptr<void> library_;  // keeps the library loaded; released after the object
  std::shared_ptr<AutomationObject> object_;
};

// Creates the object. AutomationError naming the identifier and the reason
// when the registration is missing, the library does not load, lacks the
// factory, or the factory refuses the identifier.
OleObject CreateOleObject(const std::string& prog_id);

}  // namespace qrv

#endif  // QRV_PLATFORM_AUTOMATION_H_
