// WindowProgress: a progress sink that shows the progress window on the
// desktop, through the UI library (libqrvui.so) loaded at run time from the
// plug-in's own directory (the second build: also the folder above it).
//
// MakeProgressSink chooses where a run's progress goes, by the environment
// variable QRV_PROGRESS: "window" the desktop window, "none" nowhere,
// anything else (or unset) the terminal line. QRV_PROGRESS_FD adds the
// JSON progress stream (json_progress.h) beside it. A window needs a display
// (DISPLAY, WAYLAND_DISPLAY or QT_QPA_PLATFORM set, the last for instance
// "offscreen") that answers (the UI library checks that before it starts
// Qt); without one, or without the UI library, the progress falls back to
// the terminal line and standard error says so, with the reason, once per
// process. The run goes on either way.
//
// Used on the thread that runs the batch.
#ifndef QRV_BATCH_UI_WINDOW_PROGRESS_H_
#define QRV_BATCH_UI_WINDOW_PROGRESS_H_

#include <memory>
#include <string>

#include "batch/ui/progress_sink.h"
#include "batch/ui/status_window_api.h"
#include "platform/shared_library.h"

namespace qrv {

class WindowProgress : public ProgressSink {
 public:
  // The UI library loaded and a hidden window created; null with the reason
  // in `reason` when that cannot be done.
  static std::unique_ptr<WindowProgress> Create(const ProgressWindowRules& rules, std::string* reason);
  ~WindowProgress() override;
  WindowProgress(const WindowProgress&) = delete;
  WindowProgress& operator=(const WindowProgress&) = delete;

  void Starting(const std::string& kind, const std::string& id) override;
  // Shows the window. When the window cannot start (where the build converts
  // through language objects: its object cannot be created), standard error says why once per
  // process and the progress goes to the terminal line instead: the window
  // shows the run, it does not decide it.
  void Started(const std::string& caption, const std::string& label, int min, int max) override;
  void Stepped(int position) override;
  void Finished() override;
  void Detailed(const WorkDetail& detail) override;
  bool ShowsDetail() const override;

 private:
  WindowProgress() = default;

  SharedLibrary library_;  // the UI library, loaded for the life of the process
  void* window_ = nullptr;
  QrvStatusStartFn start_ = nullptr;
  QrvStatusStepFn step_ = nullptr;
  QrvStatusDestroyFn destroy_ = nullptr;
  std::string kind_ = "B", id_;
  int position_ = 0;
  std::unique_ptr<ProgressSink> line_;  // the terminal line, once the window could not start
};

// Whether a window can be shown: DISPLAY, WAYLAND_DISPLAY or QT_QPA_PLATFORM set.
bool DisplayAvailable();

// The sink of a run (a window is made with `rules`): where QRV_PROGRESS says,
// and besides that the JSON progress stream when QRV_PROGRESS_FD asks for it.
std::unique_ptr<ProgressSink> MakeProgressSink(const ProgressWindowRules& rules);

}  // namespace qrv

#endif  // QRV_BATCH_UI_WINDOW_PROGRESS_H_
