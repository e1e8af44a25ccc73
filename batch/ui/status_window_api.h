// The C interface of the progress window in the UI library (libqrvui.so),
// which a plug-in loads at run time only when a window is wanted: the plug-in
// itself links no Qt. Texts are UTF-8. The UI library creates the Qt
// application object when the process has none, and processes pending events
// at every step so that the window repaints.
//
// A window belongs to the thread that created it (the batch thread).
#ifndef QRV_BATCH_UI_STATUS_WINDOW_API_H_
#define QRV_BATCH_UI_STATUS_WINDOW_API_H_

#include <cstddef>

#include "codepage/converter_rules.h"

namespace qrv {

// The progress window's design: the compact one, or the larger one with
// fonts of 16 pixels.
enum class ProgressWindowSize {
  kCompact,
  kLarge,
};

// What a progress window is made with, as the plug-in's build says. Plug-in
// and UI library are built from the same tree, so the struct crosses the C
// interface as it is.
struct ProgressWindowRules {
  ProgressWindowSize size = ProgressWindowSize::kCompact;
  ConverterRules converter;
};

}  // namespace qrv

extern "C" {

// A hidden progress window made with `rules` (not kept); null on failure,
// with the reason in error (error_size bytes, terminated).
// Before it makes the Qt application it checks that the display answers: a
// display that does not is a failure, never the end of the process.
using QrvStatusCreateFn = void* (*)(const qrv::ProgressWindowRules* rules, char* error, size_t error_size);
// Start(Kind, Id, Min, Max): captions, range, position 0, shown. 0 on
// success; otherwise -1 with the reason in error (the window stays as it was).
using QrvStatusStartFn = int (*)(void* window, const char* kind, const char* id, int min, int max,
                                 char* error, size_t error_size);
// Step: position + 1, then the pending events are processed.
using QrvStatusStepFn = void (*)(void* window);
// Destroys the window.
using QrvStatusDestroyFn = void (*)(void* window);
}

namespace qrv {

inline constexpr char kUILibraryName[] = "libqrvui.so";
inline constexpr char kStatusCreateSymbol[] = "QrvStatusCreate";
inline constexpr char kStatusStartSymbol[] = "QrvStatusStart";
inline constexpr char kStatusStepSymbol[] = "QrvStatusStep";
inline constexpr char kStatusDestroySymbol[] = "QrvStatusDestroy";

}  // namespace qrv

#endif  // QRV_BATCH_UI_STATUS_WINDOW_API_H_
