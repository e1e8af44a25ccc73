/*
 * Sets up the offscreen Qt application and helps tests save screenshots into the build directory
 * and show windows that receive input.
 */
#include "tests/support/qt/widget_test.h"

#include <stdlib.h>

#include <QDir>
#include <QPixmap>
#include <QTest>

#include "tests/support/files.h"

namespace qrv::testing {

QApplication& TestApplication() {
  static int argc = 1;
  static char name[] = "qrvui_test";
  static char* argv[] = {name, nullptr};
  // The lambda runs once, on the first call, so the platform is set before the application exists.
  // argc and argv are static because QApplication keeps referring to them. The application is
  // never deleted.
  static QApplication* app = [] {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    return new QApplication(argc, argv);
  }();
  return *app;
}

std::string ScreenshotDir() {
  const std::string dir = BuildFile("screenshots");
  QDir().mkpath(QString::fromStdString(dir));
  return dir;
}

void SaveScreenshot(QWidget* widget, const QString& name) {
  const QString dir = QString::fromStdString(ScreenshotDir());
  widget->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

bool ShowActive(QWidget* window) {
  window->show();
  window->activateWindow();
  // False when either wait times out.
  return QTest::qWaitForWindowExposed(window) && QTest::qWaitForWindowActive(window);
}

}  // namespace qrv::testing
