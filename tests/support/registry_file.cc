/*
 * Builds registry export text for tests and points QRV_REGISTRY at a test file while a
 * ScopedRegistry lives.
 */
#include "tests/support/registry_file.h"

#include <stdlib.h>

#include <cstdlib>
#include <utility>

#include "tests/support/files.h"

namespace qrv::testing {

std::string RegString(const std::string& value) {
  std::string out;
  for (char c : value) {
    // The value C:\lib "x" becomes "C:\\lib \"x\"".
    if (c == '\\' || c == '"') out += '\\';
    out += c;
  }
  return "\"" + out + "\"";
}

std::string ClassRegistration(const std::string& prog_id, const std::string& library) {
  std::string key = "[HKEY_CLASSES_ROOT\\" + prog_id + "\\InprocServer32]\r\n";
  if (!library.empty()) key += "@=" + RegString(library) + "\r\n";
  // The blank line ends the key, so registrations can be concatenated.
  return key + "\r\n";
}

ScopedRegistry::ScopedRegistry(std::string path) : path_(std::move(path)) {
  // getenv tells an unset variable from an empty one, so an empty earlier value is restored as
  // empty and is not unset.
  if (const char* previous = std::getenv("QRV_REGISTRY")) {
    had_previous_ = true;
    previous_ = previous;
  }
  setenv("QRV_REGISTRY", path_.c_str(), 1);
}

ScopedRegistry::~ScopedRegistry() {
  if (had_previous_) {
    setenv("QRV_REGISTRY", previous_.c_str(), 1);
  } else {
    unsetenv("QRV_REGISTRY");
  }
}

// Each Write replaces the whole file.
void ScopedRegistry::Write(const std::string& keys) const { WriteFile(path_, kRegistryHeader + keys); }

}  // namespace qrv::testing
