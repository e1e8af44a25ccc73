// The picture library as the glyph buttons meet it: the numbers it delivers,
// the shape of its pictures, and its export list.
#include <QImage>
#include <set>
#include <string>

#include "controls/picture_library.h"
#include "gtest/gtest.h"
#include "tests/support/files.h"

namespace {

TEST(PicStore, DeliversEveryNumberUpToItsMaximum) {
  ASSERT_GE(GetMaxBmpID(), 47);
  for (int n = 1; n <= GetMaxBmpID(); ++n) {
    QImage image;
    ASSERT_TRUE(LoadBmp(&image, n)) << n;
    ASSERT_FALSE(image.isNull()) << n;
    EXPECT_EQ(image.width() % image.height(), 0) << n;
    EXPECT_TRUE(image.hasAlphaChannel()) << n;
  }
}

TEST(PicStore, GlyphCountsOfTheNumbersTheControlsUse) {
  struct Case {
    int number;
    int glyphs;
  };
  for (Case c : {Case{4, 2}, Case{8, 1}, Case{47, 1}}) {
    QImage image;
    ASSERT_TRUE(LoadBmp(&image, c.number));
    EXPECT_EQ(image.width() / image.height(), c.glyphs) << c.number;
  }
  // The disabled image of 4 differs from the normal one.
  QImage both;
  LoadBmp(&both, 4);
  int h = both.height();
  EXPECT_NE(both.copy(0, 0, h, h), both.copy(h, 0, h, h));
}

TEST(PicStore, RefusesNumbersOutsideItsRangeAndLeavesTheImage) {
  QImage image(3, 3, QImage::Format_ARGB32);
  image.fill(Qt::red);
  for (int n : {0, -1, GetMaxBmpID() + 1}) {
    EXPECT_FALSE(LoadBmp(&image, n)) << n;
    EXPECT_EQ(image.width(), 3);
  }
  EXPECT_FALSE(LoadBmp(nullptr, 8));
}

TEST(PicStore, ExportsItsTwoFunctionsOnly) {
  EXPECT_EQ(qrv::testing::ExportedSymbols(qrv::testing::BuildFile("lib/libPicStore.so")),
            (std::set<std::string>{"T GetMaxBmpID", "T LoadBmp"}));
}

}  // namespace
