// A form rendered offscreen before and after conversion to Traditional, both
// saved under build/screenshots/ for a person to look at.
#include <gtest/gtest.h>

#include <QDir>
#include <QVBoxLayout>

#include "codepage/ui/qv_form.h"
#include "codepage/ui/widgets/combo_box.h"
#include "codepage/ui/widgets/list_view.h"
#include "codepage/ui/widgets/status_bar.h"
#include "codepage/ui/widgets/tab_set.h"
#include "tests/support/installation_fixture.h"
#include "tests/support/qt/widget_test.h"

namespace qrv {
namespace {

// Before any form is made, the code page 950 is written both as the system's ACP value in the
// registry and as the installation's UICodePage in QuintorC.ini; the test below expects the form's
// Simplified texts to come out Traditional after conversion.
class FormScreenshotTest : public InstallationTest {
 protected:
  void SetUp() override {
    InstallationTest::SetUp();
    // A QApplication has to exist before the first widget is created.
    testing::TestApplication();
    WriteRegistry(
        PathValues(),
        "[HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Control\\Nls\\CodePage]\r\n\"ACP\"=\"950\"\r\n");
    WriteFile(srv_ + "/QuintorC.ini", "[CodePage]\r\nUICodePage=950\r\n");
  }
};

TEST_F(FormScreenshotTest, ListViewComboTabsAndStatusBarBeforeAndAfter) {
  TQVForm form;
  form.setWindowTitle("科目余额查询");
  form.resize(420, 260);
  auto* layout = new QVBoxLayout(&form);
  // Own parents each widget to the form and records it as a component, which is how ConvertOnce
  // reaches the tabs, combo, list view and status bar.
  auto* tabs = form.Own<TTabSet>();
  tabs->SetTabs({"资产类", "负债类", "损益类"});
  auto* combo = form.Own<TComboBox>();
  combo->SetStyle(TComboBox::csDropDownList);
  combo->SetItems({"人民币", "新台币", "美元"});
  // SetItems leaves no item selected, so one is chosen here to give currentText something to
  // convert.
  combo->setCurrentIndex(1);
  auto* view = form.Own<TListView>();
  view->AddColumn("科目代码", 90);
  view->AddColumn("科目名称", 150);
  view->AddColumn("余额方向", 90);
  view->AddItem("1001", {"现金", "借"});
  view->AddItem("1002", {"银行存款", "借"});
  view->AddItem("2121", {"应付账款", "贷"});
  auto* status = form.Own<TStatusBar>();
  status->AddPanel("记录数: 3", 120);
  status->AddPanel("就绪");
  layout->addWidget(tabs);
  layout->addWidget(combo);
  layout->addWidget(view, 1);
  layout->addWidget(status);
  form.show();

  const QString dir = QString::fromStdString(testing::ScreenshotDir());
  ASSERT_TRUE(QDir().mkpath(dir));
  ASSERT_TRUE(form.grab().save(dir + "/qvform_before.png"));
  // The converter's changes are applied, then pending events are processed so the second grab
  // shows the converted texts rather than the first painting.
  form.ConvertOnce();
  QApplication::processEvents();
  ASSERT_TRUE(form.grab().save(dir + "/qvform_after.png"));

  EXPECT_EQ(form.windowTitle(), "科目餘額查詢");
  EXPECT_EQ(tabs->Tabs(), QStringList({"資產類", "負債類", "損益類"}));
  EXPECT_EQ(combo->currentText(), "新臺幣");
  EXPECT_EQ(view->ColumnCaption(2), "餘額方向");
  EXPECT_EQ(view->SubItem(1, 0), "銀行存款");
  EXPECT_EQ(view->SubItem(2, 0), "應付賬款");
  EXPECT_EQ(status->Panels().texts, QStringList({"記錄數: 3", "就緒"}));
}

}  // namespace
}  // namespace qrv
