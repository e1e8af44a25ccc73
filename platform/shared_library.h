// SharedLibrary: one loaded shared library (dlopen/dlsym/dlclose), owned by
// the object and unloaded when it is destroyed or Unload() is called.
//
// Libraries are loaded with every symbol resolved at once (so a missing
// dependency fails the load, not a later call) and with their symbols kept
// local, so two libraries never see each other's internals. Move-only;
// thread-compatible (the dynamic loader itself is thread-safe).
#ifndef QRV_PLATFORM_SHARED_LIBRARY_H_
#define QRV_PLATFORM_SHARED_LIBRARY_H_

#include <string>

namespace qrv {

class SharedLibrary {
 public:
  SharedLibrary() = default;
  ~SharedLibrary() { Unload(); }
  SharedLibrary(SharedLibrary&& other) noexcept;
  SharedLibrary& operator=(SharedLibrary&& other) noexcept;
  SharedLibrary(const SharedLibrary&) = delete;
  SharedLibrary& operator=(const SharedLibrary&) = delete;

  // How long the library's code stays in the process.
  enum class Lifetime {
    kUntilUnload,  // unloaded by Unload() or the destructor
    kProcess,      // stays mapped after Unload(), for libraries that leave
                   // threads or global objects behind (Qt's application object)
  };

  // Loads the library at `path`, unloading one held before. On success returns
  // true; on failure returns false, holds nothing, and Error() (and *error when
  // given) tells the dynamic loader's reason.
  bool Load(const std::string& path, std::string* error = nullptr,
            Lifetime lifetime = Lifetime::kUntilUnload);
  bool Loaded() const { return handle_ != nullptr; }
  // The loader's handle, nullptr when nothing is loaded. Still owned by this object.
  void* Handle() const { return handle_; }
  // The path given to the successful Load.
  const std::string& Path() const { return path_; }
  // The reason of the last failed Load or Symbol.
  const std::string& Error() const { return error_; }

  // The address of the exported symbol `name`; nullptr when it is absent or
  // nothing is loaded (Error() then says why). Valid while the library stays loaded.
  void* Symbol(const std::string& name);

  // Unloads the library (does nothing when none is loaded). Code and data of
  // the library must no longer be in use.
  void Unload();

 private:
  void* handle_ = nullptr;
  std::string path_;
  std::string error_;
};

// The directory (ending in "/") of the loaded file (executable or shared
// library) that holds `address`; empty when the loader cannot tell. Lets a
// library find its companions beside it even where the loader's own search
// by the caller's run path does not apply (a sanitizer's interceptor of
// dlopen becomes the caller).
std::string ModuleDirectoryOf(const void* address);

}  // namespace qrv

#endif  // QRV_PLATFORM_SHARED_LIBRARY_H_
