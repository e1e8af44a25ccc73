// Helpers of the widget tests: screenshots for a person to look at, and an
// error reporter that records instead of opening a dialog.
#ifndef QRV_CONTROLS_UI_TEST_UTIL_H_
#define QRV_CONTROLS_UI_TEST_UTIL_H_

#include <QDir>
#include <QPixmap>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QWidget>
#include <cstdlib>

#include "controls/error_reporter.h"

namespace qrv::testing {

// Saves the widget as build/screenshots/NAME.png.
inline void SaveScreenshot(QWidget* widget, const QString& name) {
  const char* build = std::getenv("QRV_BUILD_DIR");
  QString dir = QString::fromUtf8(build != nullptr ? build : ".") + QStringLiteral("/screenshots");
  QDir().mkpath(dir);
  widget->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

// Shows a top-level widget and waits until it is exposed and active, so that
// focus changes and synthesized input reach it.
inline bool ShowActive(QWidget* window) {
  window->show();
  window->activateWindow();
  return QTest::qWaitForWindowExposed(window) && QTest::qWaitForWindowActive(window);
}

// Records every reported error while alive.
class RecordedErrors {
 public:
  RecordedErrors() {
    previous_ = SetErrorReporter([this](QWidget*, const QString& text) { texts.append(text); });
  }
  ~RecordedErrors() { SetErrorReporter(previous_); }
  QStringList texts;

 private:
  ErrorReporter previous_;
};

}  // namespace qrv::testing

#endif  // QRV_CONTROLS_UI_TEST_UTIL_H_
