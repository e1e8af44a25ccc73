/*
 * Wraps dlopen, dlsym and dlclose for SharedLibrary and finds the directory of the module that
 * holds an address. Load and Symbol each clear dlerror before their call, so the text read after a
 * failure belongs to that call, and they keep it in error_. A move hands over the handle and
 * leaves the source null, so only one object ever closes it.
 */
#include "platform/shared_library.h"

#include <dlfcn.h>

#include <utility>

namespace qrv {

namespace {

// dlerror() returns the reason of the latest failure and clears it; it is
// nullptr when the loader has nothing to report.
std::string LoaderError(const char* fallback) {
  const char* e = dlerror();
  return e != nullptr ? std::string(e) : std::string(fallback);
}

}  // namespace

SharedLibrary::SharedLibrary(SharedLibrary&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)),
      path_(std::move(other.path_)),
      error_(std::move(other.error_)) {}

SharedLibrary& SharedLibrary::operator=(SharedLibrary&& other) noexcept {
  if (this != &other) {
    // Unloads the held library first, or its handle would be lost on the overwrite.
    Unload();
    handle_ = std::exchange(other.handle_, nullptr);
    path_ = std::move(other.path_);
    error_ = std::move(other.error_);
  }
  return *this;
}

bool SharedLibrary::Load(const std::string& path, std::string* error, Lifetime lifetime) {
  Unload();
  error_.clear();
  if (path.empty()) {
    error_ = "empty library path";
  } else {
    dlerror();  // drop a stale report so that the one read below is ours
    // RTLD_NODELETE keeps the code mapped after dlclose, which Unload still calls.
    const int keep = lifetime == Lifetime::kProcess ? RTLD_NODELETE : 0;
    handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | keep);
    if (handle_ == nullptr) error_ = LoaderError("the library could not be loaded");
  }
  if (handle_ == nullptr) {
    if (error != nullptr) *error = error_;
    return false;
  }
  path_ = path;
  return true;
}

void* SharedLibrary::Symbol(const std::string& name) {
  if (handle_ == nullptr) {
    error_ = "no library loaded";
    return nullptr;
  }
  dlerror();
  void* address = dlsym(handle_, name.c_str());
  if (address == nullptr) error_ = LoaderError(("undefined symbol: " + name).c_str());
  return address;
}

std::string ModuleDirectoryOf(const void* address) {
  Dl_info info{};
  // A module whose name has no slash gives no directory, so empty is returned.
  if (dladdr(address, &info) == 0 || info.dli_fname == nullptr) return {};
  std::string file = info.dli_fname;
  const size_t slash = file.rfind('/');
  if (slash == std::string::npos) return {};
  // The slash is kept: "/opt/q/lib.so" gives "/opt/q/".
  return file.substr(0, slash + 1);
}

void SharedLibrary::Unload() {
  if (handle_ != nullptr) {
    dlclose(handle_);
    handle_ = nullptr;
    path_.clear();
  }
}

}  // namespace qrv
