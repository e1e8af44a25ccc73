// The mapping of desktop edit masks onto QLineEdit input masks, and what an
// empty edit shows under them.
#include "controls/edit_mask.h"

#include <QLineEdit>

#include "gtest/gtest.h"

namespace qrv {
namespace {

TEST(EditMask, MapsTheDesktopNotation) {
  struct Case {
    const char* desktop;
    const char* qt;
  };
  for (Case c : {Case{"", ""}, Case{"!9999/99/99;1;_", "0000/00/00;_"},
                 Case{"0000/00/00;0; ", "9999/99/99; "}, Case{">LL-000", ">AA-999;_"},
                 Case{"<>Aa\\Cc", "!Nn\\Cx;_"}, Case{"Box_#", "\\Bo\\x #;_"}, Case{"\\;99;1;*", "\\;00;*"}}) {
    EXPECT_EQ(ToQtInputMask(QString::fromUtf8(c.desktop)), QString::fromUtf8(c.qt)) << c.desktop;
  }
}

TEST(EditMask, EmptyEditShowsTheLiterals) {
  QLineEdit edit;
  edit.setInputMask(ToQtInputMask(QStringLiteral("!9999/99/99;1;_")));
  EXPECT_EQ(edit.text(), QStringLiteral("//"));
  EXPECT_EQ(edit.displayText(), QStringLiteral("____/__/__"));
  edit.setText(QStringLiteral("20030115"));
  EXPECT_EQ(edit.text(), QStringLiteral("2003/01/15"));
}

}  // namespace
}  // namespace qrv
