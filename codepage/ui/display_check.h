// Whether Qt can open its window platform in this process without ending it.
//
// Qt's X11 platform ends the whole process when it cannot connect to the
// display named by DISPLAY (no server, or a server that refuses this
// process), and waits without end on one that accepts a connection but never
// answers. A process that hosts a batch run must not end or hang for a
// window, so the display is checked before the first QApplication is made:
// the X server must answer a connection set-up within a few seconds and
// then accept this process's own connection (its authorisation).
//
// The platform checked is the one Qt will take: the first entry of
// QT_QPA_PLATFORM; without it Wayland in a Wayland session (XDG_SESSION_TYPE)
// whose socket accepts a connection, else the X11 platform ("xcb").
// Platforms without a display (offscreen, minimal, vnc, ...) pass without a
// check.
//
// Any thread; it blocks for at most kDisplayAnswerMilliseconds per check.
#ifndef QRV_CODEPAGE_UI_DISPLAY_CHECK_H_
#define QRV_CODEPAGE_UI_DISPLAY_CHECK_H_

#include <string>

namespace qrv::ui {

// How long an X server may take to answer the connection set-up.
inline constexpr int kDisplayAnswerMilliseconds = 5000;

// True when the window platform Qt will take can be opened; otherwise false
// with the reason (naming the display) in *reason.
bool DisplayAnswers(std::string* reason);

// Only the X11 part: whether the X server named by `display` (DISPLAY's
// syntax: [protocol/][host]:number[.screen]) answers a connection set-up
// within `milliseconds`. Sends no authorisation: any answer, a refusal
// included, counts. False with the reason in *reason otherwise.
bool XServerAnswers(const std::string& display, int milliseconds, std::string* reason);

}  // namespace qrv::ui

#endif  // QRV_CODEPAGE_UI_DISPLAY_CHECK_H_
