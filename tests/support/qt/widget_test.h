// Test-only helpers of the widget tests: the offscreen application, the
// directory screenshots go to (one rule for every test program), showing a
// window so that input reaches it, and an error reporter that records instead
// of opening a dialog.
#ifndef QRV_TESTS_SUPPORT_QT_WIDGET_TEST_H_
#define QRV_TESTS_SUPPORT_QT_WIDGET_TEST_H_

#include <QApplication>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <string>

#include "controls/error_reporter.h"

namespace qrv::testing {

// One QApplication on Qt's offscreen platform for a test program that has no
// widget main of its own; it lives as long as the program.
QApplication& TestApplication();

// build/screenshots (the build directory as the test driver names it),
// made when missing.
std::string ScreenshotDir();

// Saves the widget as build/screenshots/NAME.png.
void SaveScreenshot(QWidget* widget, const QString& name);

// Shows a top-level widget and waits until it is exposed and active, so that
// focus changes and synthesized input reach it.
bool ShowActive(QWidget* window);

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

#endif  // QRV_TESTS_SUPPORT_QT_WIDGET_TEST_H_
