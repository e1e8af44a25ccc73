#include "batch/ui/window_progress.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

#include "batch/ui/terminal_progress.h"
#include "platform/exception.h"

namespace qrv {

namespace {

bool EnvSet(const char* name) {
  const char* v = std::getenv(name);
  return v != nullptr && *v != '\0';
}

bool EqualsIgnoringCase(const char* a, const char* b) {
  for (; *a != '\0' && *b != '\0'; ++a, ++b) {
    char x = *a, y = *b;
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return *a == *b;
}

// The directory of the library (or program) that holds this code, with a
// trailing "/"; empty when it cannot be told.
std::string OwnDirectory() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&DisplayAvailable), &info) == 0 || info.dli_fname == nullptr) return "";
  std::string path = info.dli_fname;
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? "./" : path.substr(0, slash + 1);
}

// Loads the UI library: beside the plug-in, else in the folder above it
// (where it lies for the second build). It stays loaded for the life of the
// process, as the Qt application it creates does.
void* LoadUILibrary(std::string* reason) {
  const std::string dir = OwnDirectory();
  std::string errors;
  for (const std::string& candidate : {dir + kUILibraryName, dir + "../" + kUILibraryName}) {
    void* handle = dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (handle != nullptr) return handle;
    const char* e = dlerror();
    errors += errors.empty() ? "" : "; ";
    errors += e != nullptr ? e : candidate + ": cannot be loaded";
  }
  *reason = "the UI library cannot be loaded (" + errors + ")";
  return nullptr;
}

// Standard error, once per process for each kind of note.
void NoteOnce(bool& said, const std::string& text) {
  if (said) return;
  said = true;
  std::fprintf(stderr, "%s\n", text.c_str());
}

}  // namespace

bool DisplayAvailable() { return EnvSet("DISPLAY") || EnvSet("WAYLAND_DISPLAY") || EnvSet("QT_QPA_PLATFORM"); }

std::unique_ptr<WindowProgress> WindowProgress::Create(Build build, std::string* reason) {
  void* lib = LoadUILibrary(reason);
  if (lib == nullptr) return nullptr;
  auto create = reinterpret_cast<QrvStatusCreateFn>(dlsym(lib, kStatusCreateSymbol));
  std::unique_ptr<WindowProgress> w(new WindowProgress());
  w->start_ = reinterpret_cast<QrvStatusStartFn>(dlsym(lib, kStatusStartSymbol));
  w->step_ = reinterpret_cast<QrvStatusStepFn>(dlsym(lib, kStatusStepSymbol));
  w->destroy_ = reinterpret_cast<QrvStatusDestroyFn>(dlsym(lib, kStatusDestroySymbol));
  if (create == nullptr || w->start_ == nullptr || w->step_ == nullptr || w->destroy_ == nullptr) {
    *reason = std::string("the UI library lacks the progress window's functions (") + kStatusCreateSymbol + ", ...)";
    return nullptr;
  }
  char error[512] = "";
  w->window_ = create(build == Build::kSecond ? 1 : 0, error, sizeof error);
  if (w->window_ == nullptr) {
    *reason = std::string("the progress window cannot be created: ") + error;
    return nullptr;
  }
  return w;
}

WindowProgress::~WindowProgress() {
  if (window_ != nullptr) destroy_(window_);
}

void WindowProgress::Starting(const std::string& kind, const std::string& id) {
  kind_ = kind;
  id_ = id;
}

void WindowProgress::Started(const std::string& /*caption*/, const std::string& /*label*/, int min, int max) {
  // The window makes its captions from the kind and identifier itself.
  char error[512] = "";
  if (start_(window_, kind_.c_str(), id_.c_str(), min, max, error, sizeof error) != 0) throw Exception(error);
  position_ = 0;
}

void WindowProgress::Stepped(int position) {
  // The window counts its own steps; every step of the form is one of it.
  while (position_ < position) {
    step_(window_);
    ++position_;
  }
}

std::unique_ptr<ProgressSink> MakeProgressSink(Build build) {
  static bool said_no_display = false;
  static bool said_no_window = false;
  const char* mode = std::getenv("QRV_PROGRESS");
  if (mode != nullptr && EqualsIgnoringCase(mode, "none")) return nullptr;
  if (mode != nullptr && EqualsIgnoringCase(mode, "window")) {
    if (!DisplayAvailable()) {
      NoteOnce(said_no_display,
               "No display (DISPLAY, WAYLAND_DISPLAY and QT_QPA_PLATFORM are not set): the progress is shown as a "
               "line instead of a window.");
    } else {
      std::string reason;
      if (std::unique_ptr<WindowProgress> window = WindowProgress::Create(build, &reason)) return window;
      NoteOnce(said_no_window, "No progress window: " + reason + "; the progress is shown as a line.");
    }
  }
  return MakeDefaultProgressSink();
}

}  // namespace qrv
