/*
 * Tests TCodeConverter through whole forms. Each test writes an installation with Install (the
 * system code page in the registry and a client profile), then builds a TQVForm, whose converter
 * reads the settings in its constructor. It fills the form with SampleForm or a few components,
 * runs ConvertOnce or ConvertForm, and checks texts, selections, styles and font character sets.
 * The order matters: a form built before Install reads the old profile. The cases cover the three
 * modes, values and arrays, the second build's language-object rules and kind rules added from
 * outside.
 */
#include "codepage/ui/code_converter.h"

#include <gtest/gtest.h>

#include <QToolTip>

#include "codepage/ui/font_charset.h"
#include "codepage/ui/qv_form.h"
#include "codepage/ui/widgets/combo_box.h"
#include "codepage/ui/widgets/db_navigator.h"
#include "codepage/ui/widgets/edit.h"
#include "codepage/ui/widgets/label.h"
#include "codepage/ui/widgets/list_box.h"
#include "codepage/ui/widgets/list_view.h"
#include "codepage/ui/widgets/memo.h"
#include "codepage/ui/widgets/menu_item.h"
#include "codepage/ui/widgets/popup_menu.h"
#include "codepage/ui/widgets/status_bar.h"
#include "codepage/ui/widgets/string_align_grid.h"
#include "codepage/ui/widgets/string_grid.h"
#include "codepage/ui/widgets/tab_set.h"
#include "codepage/ui/widgets/tree_view.h"
#include "tests/support/installation_fixture.h"
#include "tests/support/qt/widget_test.h"

namespace qrv {
namespace {

// An installation with a client profile: the system code page (registry
// value ACP) and the screen code page of the profile.
class CodeConverterTest : public InstallationTest {
 protected:
  // The installation comes first, then the test application that the forms and widgets of every
  // test need.
  void SetUp() override {
    InstallationTest::SetUp();
    testing::TestApplication();
  }

  // The profile pair sets the mode. Install("936", "950") gives mode 2, Install("950", "936")
  // gives mode 4, and Install("936", "936") gives mode 0.
  void Install(const std::string& acp, const std::string& ui_code_page, bool with_key = true) {
    const std::string nls =
        "[HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Control\\Nls\\CodePage]\r\n\"ACP\"=\"" + acp +
        "\"\r\n";
    // With the installation key the profile is found. Without it the screen code page stays at the
    // reader's initial 936 even when the file says 950, as the missing-key tests show.
    if (with_key) {
      WriteRegistry(PathValues(), nls);
    } else {
      registry_->Write(nls);
    }
    // The file is rewritten on every call, so a second Install in one test replaces the first for
    // forms built after it.
    WriteFile(srv_ + "/QuintorC.ini", "[CodePage]\r\nUICodePage=" + ui_code_page + "\r\nDBCodePage=936\r\n");
  }
};

// A form with one component of each kind the rules know, filled with
// Simplified texts.
struct SampleForm {
  // Components are added with Own in this order, which is the order ConvertForm visits them. Some
  // texts, such as "成本", read the same in both scripts and check that such text comes through
  // unchanged.
  explicit SampleForm(TQVForm& f) : form(f) {
    form.setWindowTitle("批处理进度显示");
    form.setToolTip("窗体提示");
    label = form.Own<TLabel>("处理进度");
    label->setToolTip("进度说明");
    edit = form.Own<TEdit>();
    edit->setText("会计年度");
    memo = form.Own<TMemo>();
    memo->SetLines({"第一行", "第二行"});
    combo = form.Own<TComboBox>();
    combo->SetItems({"资产", "负债", "成本"});
    // A selection set before conversion, to check that replacing the items keeps it at index 1.
    combo->setCurrentIndex(1);
    list_box = form.Own<TListBox>();
    list_box->SetItems({"现金科目"});
    list_view = form.Own<TListView>();
    list_view->AddColumn("科目代码");
    list_view->AddColumn("科目名称");
    // Two columns but two sub-items: the second sub-item lies beyond the columns and is expected
    // to stay unconverted.
    list_view->AddItem("1001", {"现金", "多余的"});
    // An item with a caption and no sub-items.
    list_view->AddItem("记", {});
    tabs = form.Own<TTabSet>();
    tabs->SetTabs({"帐套", "凭证"});
    tabs->setCurrentIndex(1);
    status = form.Own<TStatusBar>();
    status->AddPanel("就绪", 80);
    // An empty panel, which must stay empty.
    status->AddPanel("");
    menu = form.Own<TPopupMenu>();
    // A menu item owned by the form and given the form as its parent.
    item = form.Own<TMenuItem>("打开", &form);
    nav = form.Own<TDBNavigator>();
    // The empty middle hint checks that empty hints survive conversion.
    nav->SetHints({"第一条", "", "下一条"});
    tree = form.Own<TTreeView>();
    // A root with a child and a second root. Nodes() lists them as root, child, second root, which
    // the index checks rely on.
    QTreeWidgetItem* root = tree->AddNode(nullptr, "资产");
    tree->AddNode(root, "现金");
    tree->AddNode(nullptr, "负债");
    // Only two of the four cells hold text; the rest stay empty.
    grid = form.Own<TStringGrid>(2, 2);
    grid->SetCell(0, 0, "标题");
    grid->SetCell(1, 1, "数据");
    align = form.Own<TStringAlignGrid>(2, 2);
    align->SetCell(1, 1, "汇率");
    align->SetCellHint(1, 1, "外币汇率");
    // A cell font, so the font rule can be checked on grid cell fonts and not only on widget
    // fonts.
    align->SetCellFont(1, 1, QFont());
    align->SetCellChoices(1, 1, {"借方", "贷方"});
    align->Column(1).choices = {"币种"};
  }

  TQVForm& form;
  TLabel* label;
  TEdit* edit;
  TMemo* memo;
  TComboBox* combo;
  TListBox* list_box;
  TListView* list_view;
  TTabSet* tabs;
  TStatusBar* status;
  TPopupMenu* menu;
  TMenuItem* item;
  TDBNavigator* nav;
  TTreeView* tree;
  TStringGrid* grid;
  TStringAlignGrid* align;
};

// Mode 0 creates no translator, and conversion still marks the form converted while leaving texts,
// styles and fonts exactly as they were.
TEST_F(CodeConverterTest, ModeZeroOnA936SystemTouchesNothing) {
  Install("936", "936");
  TQVForm form;
  EXPECT_EQ(form.GetUIConvertMode(), 0);
  EXPECT_EQ(form.QvConverter->Translator(), nullptr);
  SampleForm s(form);
  const QFont font_before = s.label->font();
  form.ConvertOnce();
  EXPECT_EQ(form.windowTitle(), "批处理进度显示");
  EXPECT_EQ(s.label->text(), "处理进度");
  EXPECT_EQ(s.combo->Items(), QStringList({"资产", "负债", "成本"}));
  EXPECT_EQ(s.combo->Style(), TComboBox::csDropDown);
  EXPECT_EQ(s.list_box->Style(), TListBox::lbStandard);
  EXPECT_FALSE(s.menu->OwnerDraw());
  EXPECT_EQ(s.label->font(), font_before);
  EXPECT_EQ(FontCharset(*s.label), kDefaultCharset);
  EXPECT_TRUE(form.Converted());
}

// Mode 2 converts every kind rule, including tree views and grids, and switches fonts to SimSun
// with the Big5 character set.
TEST_F(CodeConverterTest, ModeTwoConvertsEveryComponentButNotTheCaptionOnA936System) {
  Install("936", "950");
  TQVForm form;
  ASSERT_EQ(form.GetUIConvertMode(), 2);
  SampleForm s(form);
  form.ConvertOnce();
  // The caption is converted only by ConvertControlText, on a 950 system.
  EXPECT_EQ(form.windowTitle(), "批处理进度显示");
  // The form's own hint is converted even though its caption is not.
  EXPECT_EQ(form.toolTip(), "窗體提示");
  EXPECT_EQ(s.label->text(), "處理進度");
  EXPECT_EQ(s.label->toolTip(), "進度說明");
  EXPECT_EQ(FontCharset(*s.label), kBig5Charset);
  EXPECT_EQ(s.label->font().families().front(), "SimSun");
  EXPECT_EQ(s.edit->text(), "会计年度");  // "Text" is never converted
  EXPECT_EQ(s.memo->Lines(), QStringList({"第一行", "第二行"}));
  EXPECT_EQ(s.combo->Items(), QStringList({"資產", "負債", "成本"}));
  EXPECT_EQ(s.combo->currentIndex(), 1);
  EXPECT_EQ(s.list_box->Items(), QStringList({"現金科目"}));
  EXPECT_EQ(s.list_box->Style(), TListBox::lbOwnerDrawFixed);
  EXPECT_EQ(s.list_view->ColumnCaption(0), "科目代碼");
  EXPECT_EQ(s.list_view->ColumnCaption(1), "科目名稱");
  EXPECT_EQ(s.list_view->ItemCaption(0), "1001");
  EXPECT_EQ(s.list_view->SubItem(0, 0), "現金");
  EXPECT_EQ(s.list_view->SubItem(0, 1), "多余的");  // beyond the columns: left alone
  EXPECT_EQ(s.list_view->ItemCaption(1), "記");
  EXPECT_EQ(s.tabs->Tabs(), QStringList({"帳套", "憑證"}));
  EXPECT_EQ(s.tabs->currentIndex(), 1);
  EXPECT_EQ(s.status->Panels().texts, QStringList({"就緒", ""}));
  EXPECT_TRUE(s.menu->OwnerDraw());
  EXPECT_EQ(s.item->text(), "打開");
  // Only the first three hints are compared; the navigator may hold more.
  EXPECT_EQ(s.nav->Hints().mid(0, 3), QStringList({"第一條", "", "下一條"}));
  EXPECT_EQ(s.tree->Nodes()[0]->text(0), "資產");
  EXPECT_EQ(s.tree->Nodes()[1]->text(0), "現金");
  EXPECT_EQ(s.tree->Nodes()[2]->text(0), "負債");
  EXPECT_EQ(s.grid->Cell(0, 0), "標題");
  EXPECT_EQ(s.grid->Cell(1, 1), "數據");
  EXPECT_EQ(s.align->Cell(1, 1), "匯率");
  EXPECT_EQ(s.align->CellHint(1, 1), "外幣匯率");
  EXPECT_EQ(s.align->CellFont(1, 1).charset, kBig5Charset);
  EXPECT_EQ(s.align->CellChoices(1, 1), QStringList({"借方", "貸方"}));
  EXPECT_EQ(s.align->Column(1).choices, QStringList({"幣種"}));
  EXPECT_EQ(s.align->Row(0).font.charset, kBig5Charset);
  // The application's hint font is switched as well, and hints end up shown after the hint window
  // is rebuilt.
  EXPECT_EQ(FontCharset(*qApp, "HintFont"), kBig5Charset);
  EXPECT_EQ(QToolTip::font().families().front(), "SimSun");
  EXPECT_TRUE(ApplicationShowsHints());
}

// Mode 4 converts the caption only, yet still switches fonts to GB2312 and the list box and menu
// to owner drawing.
TEST_F(CodeConverterTest, ModeFourConvertsOnlyTheCaptionAndSwitchesFontsAndStyles) {
  Install("950", "936");
  TQVForm form;
  ASSERT_EQ(form.GetUIConvertMode(), 4);
  SampleForm s(form);
  form.ConvertOnce();
  EXPECT_EQ(form.windowTitle(), "批處理進度顯示");
  // The form hint stays Simplified in mode 4.
  EXPECT_EQ(form.toolTip(), "窗体提示");
  EXPECT_EQ(s.label->text(), "处理进度");
  EXPECT_EQ(FontCharset(*s.label), kGB2312Charset);
  EXPECT_EQ(s.label->font().families().front(), "SimSun");
  EXPECT_EQ(s.combo->Items(), QStringList({"资产", "负债", "成本"}));
  EXPECT_EQ(s.combo->currentIndex(), 1);
  EXPECT_EQ(s.list_box->Style(), TListBox::lbOwnerDrawFixed);
  EXPECT_TRUE(s.menu->OwnerDraw());
  EXPECT_EQ(s.list_view->ColumnCaption(0), "科目代码");
  EXPECT_EQ(s.tabs->Tabs(), QStringList({"帐套", "凭证"}));
  EXPECT_EQ(s.status->Panels().texts, QStringList({"就绪", ""}));
  EXPECT_EQ(s.grid->Cell(0, 0), "标题");
  EXPECT_EQ(s.nav->Hints().mid(0, 3), QStringList({"第一条", "", "下一条"}));
}

// The combo style follows the mode: a drop-down box becomes owner-draw fixed in mode 2 and
// owner-draw variable in mode 4. An empty drop-down list ends fixed in both modes, and a simple
// box keeps its style.
TEST_F(CodeConverterTest, DropDownComboEndsOwnerDrawFixedInModeTwoAndVariableInModeFour) {
  struct Case {
    const char* acp;
    const char* ui;
    TComboBox::ComboStyle style;
  };
  // Each case installs its own profile before its form is built, because the converter reads the
  // profile only in its constructor.
  for (const Case& c : {Case{"936", "950", TComboBox::csOwnerDrawFixed},
                        Case{"950", "936", TComboBox::csOwnerDrawVariable}}) {
    Install(c.acp, c.ui);
    TQVForm form;
    auto* combo = form.Own<TComboBox>();
    combo->SetItems({"资产", "负债"});
    auto* empty = form.Own<TComboBox>();
    empty->SetStyle(TComboBox::csDropDownList);
    auto* simple = form.Own<TComboBox>();
    simple->SetStyle(TComboBox::csSimple);
    simple->SetItems({"成本"});
    form.ConvertOnce();
    EXPECT_EQ(combo->Style(), c.style) << c.ui;
    // An owner-drawn drop-down box is no longer editable.
    EXPECT_FALSE(combo->isEditable());
    EXPECT_EQ(empty->Style(), TComboBox::csOwnerDrawFixed) << c.ui;
    EXPECT_EQ(simple->Style(), TComboBox::csSimple) << c.ui;
    // Mode 2's kind rule selects the first item of a box without selection.
    EXPECT_EQ(combo->currentIndex(), c.style == TComboBox::csOwnerDrawFixed ? 0 : -1) << c.ui;
  }
}

// A second ConvertOnce is a no-op. Only an explicit ConvertControlText converts the title set
// afterwards.
TEST_F(CodeConverterTest, ConvertOnceConvertsOnce) {
  Install("950", "936");
  TQVForm form;
  form.setWindowTitle("资产");
  form.ConvertOnce();
  EXPECT_EQ(form.windowTitle(), "資產");
  // Texts set afterwards are the caller's to convert.
  form.setWindowTitle("负债");
  form.ConvertOnce();
  EXPECT_EQ(form.windowTitle(), "负债");
  form.QvConverter->ConvertControlText(form);
  EXPECT_EQ(form.windowTitle(), "負債");
}

// The same label is left alone on a 936 system with screen 950, and converted once the system code
// page is 950.
TEST_F(CodeConverterTest, ControlTextOnlyOnA950System) {
  Install("936", "950");
  TQVForm form;
  TLabel* label = form.Own<TLabel>("处理进度");
  form.QvConverter->ConvertControlText(*label);
  EXPECT_EQ(label->text(), "处理进度");
  Install("950", "950");
  TQVForm form950;
  TLabel* label950 = form950.Own<TLabel>("处理进度");
  form950.QvConverter->ConvertControlText(*label950);
  EXPECT_EQ(label950->text(), "處理進度");
}

// The same system with two profiles: the client's 936 gives mode 0 and no translator, while the
// server's 950 gives mode 2 with a translator.
TEST_F(CodeConverterTest, DesignTypeChoosesTheProfile) {
  Install("936", "936");
  WriteFile(srv_ + "/QuintorS.ini", "[CodePage]\r\nUICodePage=950\r\nDBCodePage=936\r\n");
  TCodeConverter client(nullptr, dtClient), server(nullptr, dtServer);
  EXPECT_EQ(client.UIConvertMode, 0);
  EXPECT_EQ(client.Translator(), nullptr);
  EXPECT_EQ(server.UICodePage, "950");
  EXPECT_EQ(server.UIConvertMode, 2);
  EXPECT_EQ(server.DBConvertMode, 2);
  EXPECT_NE(server.Translator(), nullptr);
}

TEST_F(CodeConverterTest, ValuesAndArrays) {
  Install("936", "950");
  TCodeConverter c;
  ASSERT_EQ(c.UIConvertMode, 2);
  EXPECT_EQ(c.ConvertValue(Variant("资产")).AsString(), "資產");
  EXPECT_EQ(c.ConvertValue(Variant(12)).type(), VarType::kString);  // a number becomes text
  EXPECT_EQ(c.ConvertValue(Variant(12)).AsString(), "12");
  // Null and empty values come back as they were, in mode 2 too.
  EXPECT_TRUE(c.ConvertValue(Variant::Null()).IsNull());
  EXPECT_TRUE(c.ConvertValue(Variant()).IsEmpty());
  // An explicit mode overrides UIConvertMode: mode 4 and mode 0 leave the text unconverted.
  EXPECT_EQ(c.ConvertValue(Variant("资产"), 4).AsString(), "资产");
  EXPECT_EQ(c.ConvertValue(Variant("资产"), 0).AsString(), "资产");

  // One dimension: a null element becomes empty text, nested arrays recurse.
  Variant one = Variant::Array(1, 4);
  // A one-dimensional array with low bound 1; the result keeps that bound.
  one.At(1) = Variant("记");
  one.At(2) = Variant::Null();
  // A nested array converts recursively, and its null element also becomes empty text.
  one.At(3) = Variant::ArrayOf({Variant("负债"), Variant::Null()});
  // A double comes back as its text, "2.5".
  one.At(4) = Variant(2.5);
  Variant r1 = c.ConvertValue(one);
  EXPECT_EQ(r1.LowBound(), 1);
  EXPECT_EQ(r1.At(1).AsString(), "記");
  EXPECT_TRUE(r1.At(2).IsString());
  EXPECT_EQ(r1.At(2).AsString(), "");
  EXPECT_EQ(r1.At(3).At(0).AsString(), "負債");
  EXPECT_EQ(r1.At(3).At(1).AsString(), "");
  EXPECT_EQ(r1.At(4).AsString(), "2.5");

  // Two dimensions: null and empty elements stay as they are.
  Variant two = Variant::Array2(0, 1, 0, 1);
  // In two dimensions a null element stays null and an empty one stays empty, unlike the
  // one-dimensional rule.
  two.At(0, 0) = Variant("资产");
  two.At(0, 1) = Variant::Null();
  two.At(1, 0) = Variant();
  two.At(1, 1) = Variant("成本");
  Variant r2 = c.ConvertValue(two);
  EXPECT_EQ(r2.At(0, 0).AsString(), "資產");
  EXPECT_TRUE(r2.At(0, 1).IsNull());
  EXPECT_TRUE(r2.At(1, 0).IsEmpty());
  EXPECT_EQ(r2.At(1, 1).AsString(), "成本");
}

// Without the installation key the profile is not read, so the reader's initial 936 meets system
// 950 and gives mode 4. The library is then loaded and converts the caption.
TEST_F(CodeConverterTest, MissingInstallationKeyOnA950SystemGivesModeFourWithTheLibrary) {
  Install("950", "950", /*with_key=*/false);
  TQVForm form;
  EXPECT_EQ(form.QvConverter->SysCodePage, "950");
  EXPECT_EQ(form.QvConverter->UICodePage, "936");
  EXPECT_EQ(form.GetUIConvertMode(), 4);
  ASSERT_NE(form.QvConverter->Translator(), nullptr);
  EXPECT_TRUE(form.QvConverter->Translator()->Loaded());
  form.setWindowTitle("资产");
  form.ConvertOnce();
  EXPECT_EQ(form.windowTitle(), "資產");
}

// A control with both hint properties (a glyph button has them).
class HintedButton : public QWidget {
  Q_OBJECT
  Q_PROPERTY(QString Hint MEMBER hint)
  Q_PROPERTY(QString ButtonHint MEMBER button_hint)
 public:
  using QWidget::QWidget;
  // Both properties start Simplified, so the test can tell which one the hint rules convert.
  QString hint = "按钮提示";
  QString button_hint = "按钮说明";
};

// The rules of the plug-in's second build: no translator; the converter calls
// the language object its form is given and does nothing without one; no deep
// flag, no rules for tab sets, tree views and grids, "Hint" without
// "ButtonHint"; profiles read without the modes of the initial values.
constexpr ConverterRules kSecondBuildRules{
    .language = TextConversion::kLanguageObjects,
    .deep_conversion = false,
    .converts_button_hints = false,
    .profile_reader = {.modes_from_initial_values = false, .looks_up_alias_server_name = false}};

// Registers LingoC.Class1 as an in-process server in the build's library, appended to the registry
// file so the code-page value stays.
TEST_F(CodeConverterTest, SecondBuildConvertsThroughItsLanguageObject) {
  Install("936", "950");
  // getenv returns null when the variable is unset, hence the fallback to the current directory.
  const char* build_dir = getenv("QRV_BUILD_DIR");
  const std::string lib = std::string(build_dir != nullptr ? build_dir : ".") + "/lib/qrvservices.so";
  std::string reg = ReadFile(root_ + "/registry.reg");
  reg += "\r\n[HKEY_CLASSES_ROOT\\LingoC.Class1\\InprocServer32]\r\n@=\"" + lib + "\"\r\n";
  WriteFile(root_ + "/registry.reg", reg);

  // The second build's rules create no translator. Until a language object is set, ConvertForm
  // changes nothing and ConvertValue returns its input.
  TQVForm form(nullptr, kSecondBuildRules);
  ASSERT_EQ(form.GetUIConvertMode(), 2);
  EXPECT_EQ(form.QvConverter->Translator(), nullptr);
  EXPECT_FALSE(form.QvConverter->Active());
  SampleForm s(form);
  auto* button = form.Own<HintedButton>();
  form.QvConverter->ConvertForm(form, true);
  EXPECT_EQ(s.label->text(), "处理进度");
  EXPECT_EQ(form.QvConverter->ConvertValue(Variant("资产")).AsString(), "资产");

  // The direct ConvertForm call above did not use up the single conversion that ConvertOnce
  // performs here.
  form.SetLanguageObject(CreateOleObject("LingoC.Class1"));
  ASSERT_TRUE(form.QvConverter->Active());
  form.ConvertOnce();
  EXPECT_EQ(s.label->text(), "處理進度");
  EXPECT_EQ(s.combo->Items(), QStringList({"資產", "負債", "成本"}));
  EXPECT_EQ(s.list_view->SubItem(0, 0), "現金");
  EXPECT_EQ(s.status->Panels().texts, QStringList({"就緒", ""}));
  // "Hint" is converted and "ButtonHint" is not. Tab sets, tree views and grids have no rules in
  // this build.
  EXPECT_EQ(button->hint, "按鈕提示");
  EXPECT_EQ(button->button_hint, "按钮说明");
  EXPECT_EQ(s.tabs->Tabs(), QStringList({"帐套", "凭证"}));
  EXPECT_EQ(s.tree->Nodes()[0]->text(0), "资产");
  EXPECT_EQ(s.grid->Cell(0, 0), "标题");
  EXPECT_EQ(s.align->Cell(1, 1), "汇率");
  // A value goes to the object as it is: an array comes back converted
  // element by element, a null element stays null.
  Variant one = Variant::ArrayOf({Variant("资产"), Variant::Null(), Variant(5)});
  // Through the language object, a null element stays null and an integer stays an integer, unlike
  // the translator path.
  Variant r = form.QvConverter->ConvertValue(one);
  EXPECT_EQ(r.At(0).AsString(), "資產");
  EXPECT_TRUE(r.At(1).IsNull());
  EXPECT_EQ(r.At(2).type(), VarType::kInteger);

  // The server profile (screen code page 936 there) gives mode 0.
  WriteFile(srv_ + "/QuintorS.ini", "[CodePage]\r\nUICodePage=936\r\n");
  // SetDesignType rereads the settings from the rewritten server profile, so the mode drops to 0.
  form.QvConverter->SetDesignType(dtServer);
  EXPECT_EQ(form.QvConverter->DesignType(), dtServer);
  EXPECT_EQ(form.GetUIConvertMode(), 0);
}

// Same setup as the missing-key test, but these rules do not take modes from the initial values,
// so the result is mode 0 without a translator.
TEST_F(CodeConverterTest, SecondBuildWithoutInstallationKeyOnA950SystemGivesModeZero) {
  Install("950", "950", /*with_key=*/false);
  TQVForm form(nullptr, kSecondBuildRules);
  EXPECT_EQ(form.QvConverter->SysCodePage, "950");
  EXPECT_EQ(form.GetUIConvertMode(), 0);
  EXPECT_EQ(form.QvConverter->Translator(), nullptr);
}

// A compound control of another folder: its kind rule is added from outside
// and, placed before the combo-box rule, wins over it for a class derived
// from the combo box (the first matching rule applies).
class TPickBox : public TComboBox {
  Q_OBJECT
 public:
  using TComboBox::TComboBox;
  // A child of the pick box, not a component of the form: ConvertForm never visits it, so only the
  // added kind rule converts it.
  TListView* inner = new TListView(this);  // not a component of the form
};

// The counter is static so the captureless lambda can reach it. Exactly one call proves the rule
// ran once, for the pick box alone.
TEST_F(CodeConverterTest, KindRuleAddedFromOutsideRunsInItsPlace) {
  static int calls = 0;
  TCodeConverter::AddKindRule(
      TPickBox::staticMetaObject,
      [](const TCodeConverter& c, QObject& o, bool deep) {
        ++calls;
        EXPECT_TRUE(deep);
        c.ConvertListView(*static_cast<TPickBox&>(o).inner);
      },
      &TComboBox::staticMetaObject);
  Install("936", "950");
  TQVForm form;
  auto* pick = form.Own<TPickBox>();
  pick->inner->AddColumn("科目代码");
  pick->inner->AddItem("资产");
  auto* combo = form.Own<TComboBox>();
  form.ConvertOnce();
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(pick->inner->ColumnCaption(0), "科目代碼");
  EXPECT_EQ(pick->inner->ItemCaption(0), "資產");
  EXPECT_EQ(pick->Style(), TComboBox::csOwnerDrawVariable);  // property rule only, not the combo rule
  // A plain combo box still gets the combo rule, ending owner-draw fixed in mode 2.
  EXPECT_EQ(combo->Style(), TComboBox::csOwnerDrawFixed);
}

}  // namespace
}  // namespace qrv

#include "code_converter_test.moc"
