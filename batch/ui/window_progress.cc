/*
 * Builds the progress sink of a run. WindowProgress loads the UI library, resolves its create,
 * start, step and destroy functions, and creates the window through them. Starting must come
 * before Started, because Started hands the stored kind and identifier to the window's start
 * function. When that start fails, a terminal-line sink is kept in line_, and every later call
 * goes to it instead of the window. MakeProgressSink picks the shown sink from QRV_PROGRESS and
 * pairs it with the JSON stream through a ProgressTee when MakeProgressStream returns one.
 */
#include "batch/ui/window_progress.h"

#include <cstdio>
#include <cstdlib>

#include "batch/ui/json_progress.h"
#include "batch/ui/progress_tee.h"
#include "batch/ui/terminal_progress.h"
#include "platform/string_list.h"

namespace qrv {

namespace {

// A variable that is set but empty counts as unset.
bool EnvSet(const char* name) {
  const char* v = std::getenv(name);
  return v != nullptr && *v != '\0';
}

// Loads the UI library: beside the plug-in, else in the folder above it
// (where it lies for the second build). It stays loaded for the life of the
// process, as the Qt application it creates does.
bool LoadUILibrary(SharedLibrary& library, std::string* reason) {
  // The address of DisplayAvailable, a function of this file, locates the module this code was
  // loaded from, not the executable.
  const std::string dir = ModuleDirectoryOf(reinterpret_cast<const void*>(&DisplayAvailable));
  std::string errors;
  // The candidates are tried in order, and the first that loads ends the search.
  for (const std::string& candidate : {dir + kUILibraryName, dir + "../" + kUILibraryName}) {
    std::string error;
    if (library.Load(candidate, &error, SharedLibrary::Lifetime::kProcess)) return true;
    // Each failed candidate's error is added, separated by "; ", so the reason names every
    // attempt.
    errors += errors.empty() ? "" : "; ";
    errors += error;
  }
  *reason = "the UI library cannot be loaded (" + errors + ")";
  return false;
}

// Standard error, once per process for each kind of note.
void NoteOnce(bool& said, const std::string& text) {
  // The flag belongs to the caller, usually a function-local static, so each kind of note is
  // printed at most once per flag.
  if (said) return;
  said = true;
  std::fprintf(stderr, "%s\n", text.c_str());
}

}  // namespace

bool DisplayAvailable() {
  return EnvSet("DISPLAY") || EnvSet("WAYLAND_DISPLAY") || EnvSet("QT_QPA_PLATFORM");
}

std::unique_ptr<WindowProgress> WindowProgress::Create(const ProgressWindowRules& rules,
                                                       std::string* reason) {
  // The constructor is private, so make_unique cannot be used. On every early return w is
  // destroyed, and the destructor calls destroy_ only when window_ was set.
  std::unique_ptr<WindowProgress> w(new WindowProgress());
  if (!LoadUILibrary(w->library_, reason)) return nullptr;
  SharedLibrary& lib = w->library_;
  // create is needed only here, so it is not kept as a member.
  auto create = reinterpret_cast<QrvStatusCreateFn>(lib.Symbol(kStatusCreateSymbol));
  w->start_ = reinterpret_cast<QrvStatusStartFn>(lib.Symbol(kStatusStartSymbol));
  w->step_ = reinterpret_cast<QrvStatusStepFn>(lib.Symbol(kStatusStepSymbol));
  w->destroy_ = reinterpret_cast<QrvStatusDestroyFn>(lib.Symbol(kStatusDestroySymbol));
  if (create == nullptr || w->start_ == nullptr || w->step_ == nullptr || w->destroy_ == nullptr) {
    *reason = std::string("the UI library lacks the progress window's functions (") + kStatusCreateSymbol +
              ", ...)";
    return nullptr;
  }
  // The buffer starts empty, so a failing create that writes nothing still yields a complete
  // reason.
  char error[512] = "";
  w->window_ = create(&rules, error, sizeof error);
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

void WindowProgress::Started(const std::string& caption, const std::string& label, int min, int max) {
  // The window makes its captions from the kind and identifier itself.
  char error[512] = "";
  // start_ is called only while there is no fallback. A nonzero result means failure, and from
  // then on every Started goes straight to the line.
  if (line_ == nullptr && start_(window_, kind_.c_str(), id_.c_str(), min, max, error, sizeof error) != 0) {
    // The flag is static, so it is shared by all WindowProgress objects of the process.
    static bool said = false;
    NoteOnce(said, std::string("No progress window: the window cannot start: ") + error +
                       "; the progress is shown as a line.");
    line_ = MakeDefaultProgressSink();
  }
  if (line_ != nullptr) {
    // The line sink is made after this object's Starting ran, so it gets the kind and identifier
    // here.
    line_->Starting(kind_, id_);
    line_->Started(caption, label, min, max);
  }
  // Resetting the count makes the step loop start from zero for each new run.
  position_ = 0;
}

void WindowProgress::Stepped(int position) {
  if (line_ != nullptr) {
    line_->Stepped(position);
    return;
  }
  // The window counts its own steps; every step of the form is one of it.
  while (position_ < position) {
    step_(window_);
    ++position_;
  }
}

void WindowProgress::Finished() {
  // The window needs nothing at the end; it is destroyed with this object.
  if (line_ != nullptr) line_->Finished();
}

void WindowProgress::Detailed(const WorkDetail& detail) {
  if (line_ != nullptr) line_->Detailed(detail);
}

// Only the fallback line can show detail.
bool WindowProgress::ShowsDetail() const { return line_ != nullptr && line_->ShowsDetail(); }

namespace {

// Where the progress is shown, as QRV_PROGRESS says.
std::unique_ptr<ProgressSink> ShownSink(const ProgressWindowRules& rules) {
  static bool said_no_display = false;
  static bool said_no_window = false;
  const char* mode = std::getenv("QRV_PROGRESS");
  // With "none" there is no shown sink at all, and the result is null.
  if (mode != nullptr && SameText(mode, "none")) return nullptr;
  if (mode != nullptr && SameText(mode, "window")) {
    if (!DisplayAvailable()) {
      NoteOnce(
          said_no_display,
          "No display (DISPLAY, WAYLAND_DISPLAY and QT_QPA_PLATFORM are not set): the progress is shown as a "
          "line instead of a window.");
    } else {
      std::string reason;
      // If creation fails, the reason is noted once and control falls through to the terminal
      // line.
      if (std::unique_ptr<WindowProgress> window = WindowProgress::Create(rules, &reason)) return window;
      NoteOnce(said_no_window, "No progress window: " + reason + "; the progress is shown as a line.");
    }
  }
  // Reached for an unset or other mode, for a missing display, and for a window that could not be
  // made.
  return MakeDefaultProgressSink();
}

}  // namespace

std::unique_ptr<ProgressSink> MakeProgressSink(const ProgressWindowRules& rules) {
  std::unique_ptr<ProgressSink> shown = ShownSink(rules);
  std::unique_ptr<ProgressSink> stream = MakeProgressStream();
  // Without a stream the shown sink is returned alone, which is null under "none".
  if (!stream) return shown;
  return std::make_unique<ProgressTee>(std::move(shown), std::move(stream));
}

}  // namespace qrv
