// main() of the widget test programs: the offscreen platform (set here, before the
// application starts), one QApplication, a fixed font so that pixel positions
// do not depend on the desktop, and GoogleTest.
#include <QApplication>
#include <QDir>
#include <QFont>
#include <cstdlib>

#include "gtest/gtest.h"

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  QFont font(QStringLiteral("WenQuanYi Zen Hei"));
  font.setPixelSize(12);
  QApplication::setFont(font);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
