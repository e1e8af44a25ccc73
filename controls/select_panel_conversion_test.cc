// The text converter on a form that owns a selection panel: the panel's kind
// rule rewrites its hints, words, check-box caption and list through the
// panel's properties (screen code page 950, so texts become Traditional).
#include <QTreeWidgetItem>

#include "codepage/ui/qv_form.h"
#include "controls/select_panel.h"
#include "gtest/gtest.h"
#include "tests/support/installation_fixture.h"

namespace qrv {
namespace {

class SelectPanelConversion : public InstallationTest {
 protected:
  void Install(const std::string& ui_code_page) {
    WriteRegistry(
        PathValues(),
        "[HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Control\\Nls\\CodePage]\r\n\"ACP\"=\"936\"\r\n");
    WriteFile(srv_ + "/QuintorC.ini", "[CodePage]\r\nUICodePage=" + ui_code_page + "\r\nDBCodePage=936\r\n");
  }
};

TEST_F(SelectPanelConversion, KindRuleConvertsThePanelsTextsThroughItsProperties) {
  Install("950");
  TQVForm form;
  ASSERT_EQ(form.GetUIConvertMode(), 2);
  auto* panel = form.Own<TSelectPanel>(&form);
  panel->setTitle("传票日期");
  panel->SetBeginWords({"开始", "开始日期"});
  panel->SetFinalWords({"结束"});
  panel->SetColumnCaptions({"日期", "说明"});
  panel->AddItem({"现金", "负债", "多余"});
  panel->AddItem({"银行"});
  int label_width = panel->BeginLabel()->width();
  form.ConvertOnce();

  EXPECT_EQ(panel->title(), "傳票日期");
  EXPECT_EQ(panel->ChildHints().value(0), "用戶自定輸入方式");
  EXPECT_EQ(panel->TypeCheckBox()->toolTip(), "用戶自定輸入方式");  // hints applied again
  EXPECT_EQ(panel->BeginWords(), (QStringList{"開始", "開始日期"}));
  EXPECT_EQ(panel->FinalWords(), QStringList{"結束"});
  EXPECT_EQ(panel->BeginLabel()->text(), "開始");
  EXPECT_EQ(panel->BeginLabel()->width(), label_width);  // laid out again, same width
  EXPECT_EQ(panel->HintWord(), "區間選擇");
  EXPECT_EQ(panel->TypeCheckBox()->Caption(), "區間選擇");
  EXPECT_EQ(panel->ColumnCaptions(), (QStringList{"日期", "說明"}));
  QTreeWidgetItem* first = panel->ListView()->topLevelItem(0);
  EXPECT_EQ(first->text(0), "現金");
  EXPECT_EQ(first->text(1), "負債");
  EXPECT_EQ(first->text(2), "多余");  // beyond the columns: left alone
  EXPECT_EQ(panel->ListView()->topLevelItem(1)->text(0), "銀行");
}

TEST_F(SelectPanelConversion, ScreenCodePage936ChangesNothing) {
  Install("936");
  TQVForm form;
  auto* panel = form.Own<TSelectPanel>(&form);
  panel->setTitle("传票日期");
  form.ConvertOnce();
  EXPECT_EQ(panel->title(), "传票日期");
  EXPECT_EQ(panel->HintWord(), "区间选择");
}

}  // namespace
}  // namespace qrv
