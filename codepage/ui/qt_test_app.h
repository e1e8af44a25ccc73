// Test-only: one QApplication on Qt's offscreen platform for the widget tests
// of a test program, and the directory their screenshots go to.
#ifndef QRV_CODEPAGE_UI_QT_TEST_APP_H_
#define QRV_CODEPAGE_UI_QT_TEST_APP_H_

#include <stdlib.h>

#include <QApplication>
#include <string>

namespace qrv {

inline QApplication& TestApplication() {
  static int argc = 1;
  static char name[] = "qrvui_test";
  static char* argv[] = {name, nullptr};
  static QApplication* app = [] {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    return new QApplication(argc, argv);  // lives as long as the test program
  }();
  return *app;
}

// build/screenshots (QRV_BUILD_DIR from the test driver; else the working directory).
inline std::string ScreenshotDir() {
  const char* build = getenv("QRV_BUILD_DIR");
  return std::string(build != nullptr ? build : ".") + "/screenshots";
}

}  // namespace qrv

#endif  // QRV_CODEPAGE_UI_QT_TEST_APP_H_
