// The selection panel on real widgets: its state after creation, the layout
// arithmetic of each style in pixels, size swapping, style events, the
// user-choice check box, list editing and sorting, the look-up request, the
// exit ordering, and the sub-control events presented as the panel's.
#include "controls/select_panel.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLineEdit>
#include <QMetaEnum>
#include <QMetaProperty>
#include <QTest>
#include <QTreeWidgetItem>
#include <QVBoxLayout>
#include <string>
#include <vector>

#include "controls/lookup_request.h"
#include "gtest/gtest.h"
#include "tests/support/qt/widget_test.h"

namespace qrv {
namespace {

using testing::SaveScreenshot;
using testing::ShowActive;

// A form with a panel and an edit outside it to move the focus to; records
// the look-up requests it receives.
class Form : public QWidget {
 public:
  // The panel sits at (8, 8) and the edit at (8, 200), below the panel's default height of 45. The
  // 420x240 form holds both, so focus can leave the panel for a widget outside it.
  Form() {
    panel = new TSelectPanel(this);
    panel->setTitle(QStringLiteral("传票日期"));
    panel->move(8, 8);
    outside = new QLineEdit(this);
    outside->move(8, 200);
    resize(420, 240);
  }
  TSelectPanel* panel;
  QLineEdit* outside;
  // One (WParam, Control) pair per look-up request, in the order the requests arrive.
  std::vector<std::pair<int, QWidget*>> requests;
  // Null unless a test sets it. When set, each request appends "request", so a test can check a
  // request's order against the panel's own signals.
  std::vector<std::string>* log = nullptr;

 protected:
  // Look-up requests are recorded and consumed by returning true, so QWidget::event never sees
  // them. Every other event type passes through unchanged.
  bool event(QEvent* event) override {
    if (event->type() == LookupRequestEvent::kType) {
      auto* request = static_cast<LookupRequestEvent*>(event);
      requests.emplace_back(request->WParam(), request->Control());
      if (log != nullptr) log->push_back("request");
      return true;
    }
    return QWidget::event(event);
  }
};

// Takes column 0 of each row in list order. QStringList::value(0) gives an empty string for a row
// with no texts rather than failing.
QStringList Captions(const TSelectPanel& panel) {
  QStringList captions;
  for (const QStringList& row : panel.Items()) captions.append(row.value(0));
  return captions;
}

// The defaults include a current size of 353x45 and a kept other size of 200x105. Style and
// orientation changes swap between these two sizes.
TEST(SelectPanel, StateAfterCreation) {
  TSelectPanel panel;
  EXPECT_EQ(panel.size(), QSize(353, 45));
  EXPECT_TRUE(panel.AutoChangeDateSite());
  EXPECT_EQ(panel.BeginWords(), (QStringList{"起", "起"}));
  EXPECT_EQ(panel.FinalWords(), (QStringList{"止", "止"}));
  EXPECT_TRUE(panel.ColumnsAutoSize());
  EXPECT_TRUE(panel.CanOpenWin());
  EXPECT_EQ(panel.CheckDuplicate(), TSelectPanel::cd_None);
  EXPECT_EQ(panel.ChildHints(),
            (QStringList{"用户自定输入方式", "区间选择-起始信息", "区间选择-起始信息开窗",
                         "区间选择-截止信息", "区间选择-截止信息开窗", "多选-己选择的信息", "多选-信息开窗",
                         "多选-删除一笔信息", "多选-删除己选信息"}));
  EXPECT_EQ(panel.ColumnCaptions(), QStringList{"Data"});
  EXPECT_EQ(panel.DateType(), TSelectPanel::dt_NoneCare);
  EXPECT_EQ(panel.DateSign(), "/");
  EXPECT_EQ(panel.Discard(), "");
  EXPECT_EQ(panel.EditMask(), "");
  EXPECT_EQ(panel.GlyphIndex(), 8);
  EXPECT_EQ(panel.HintWord(), "区间选择");
  EXPECT_FALSE(panel.HideSelection());
  EXPECT_TRUE(panel.Items().isEmpty());
  EXPECT_EQ(panel.OtherHeight(), 105);
  EXPECT_EQ(panel.OtherWidth(), 200);
  EXPECT_FALSE(panel.ShowColumnHeader());
  EXPECT_FALSE(panel.SortListBox());
  EXPECT_EQ(panel.Style(), TSelectPanel::sp_Range);
  EXPECT_FALSE(panel.UseDiscard());
  EXPECT_TRUE(panel.UserChoice());
  EXPECT_FALSE(panel.UseVertical());
  EXPECT_EQ(panel.ValueType(), TSelectPanel::vt_String);
  EXPECT_EQ(panel.BlankText(), "");
  EXPECT_EQ(panel.SortColumn(), 0);
  EXPECT_TRUE(panel.SortAscending());

  EXPECT_EQ(panel.TypeCheckBox()->Caption(), "区间选择");
  EXPECT_FALSE(panel.TypeCheckBox()->Checked());
  EXPECT_TRUE(panel.TypeCheckBox()->isHidden());
  EXPECT_FALSE(panel.RangePanel()->isHidden());
  EXPECT_TRUE(panel.ListPanel()->isHidden());
  // The 24-pixel edit height is the figure the layout arithmetic in the tests below uses for every
  // edit row.
  EXPECT_EQ(panel.BeginEdit()->height(), 24);
  EXPECT_EQ(panel.EndEdit()->height(), 24);
  EXPECT_EQ(panel.BeginEdit()->text(), "");
  // The look-up buttons are cast to TGSpeedButton* so that all five pointers share one element
  // type in the braced list.
  for (TGSpeedButton* b :
       {static_cast<TGSpeedButton*>(panel.BeginF2()), static_cast<TGSpeedButton*>(panel.EndF2()),
        static_cast<TGSpeedButton*>(panel.ListF2()), panel.DeleteButton(), panel.ClearButton()}) {
    EXPECT_EQ(b->size(), QSize(23, 23));
    EXPECT_TRUE(b->autoRaise());
  }
  EXPECT_EQ(panel.BeginF2()->GlyphIndex(), 8);
  EXPECT_TRUE(panel.BeginF2()->AutoAlign());
  EXPECT_FALSE(panel.ListF2()->AutoAlign());
  EXPECT_EQ(panel.BeginF2()->F2Control(), nullptr);
  EXPECT_EQ(panel.DeleteButton()->GlyphIndex(), 47);
  EXPECT_EQ(panel.DeleteButton()->NumGlyphs(), 1);
  EXPECT_EQ(panel.ClearButton()->GlyphIndex(), 4);
  EXPECT_EQ(panel.ClearButton()->NumGlyphs(), 2);
  TPellListView* list = panel.ListView();
  EXPECT_EQ(list->selectionMode(), QAbstractItemView::ExtendedSelection);
  EXPECT_EQ(list->selectionBehavior(), QAbstractItemView::SelectRows);
  EXPECT_EQ(list->editTriggers(), QAbstractItemView::NoEditTriggers);
  EXPECT_TRUE(list->isHeaderHidden());
  EXPECT_FALSE(list->isSortingEnabled());
  EXPECT_EQ(list->viewport()->cursor().shape(), Qt::PointingHandCursor);
  EXPECT_EQ(panel.BeginEdit()->toolTip(), "区间选择-起始信息");
  EXPECT_EQ(panel.ClearButton()->toolTip(), "多选-删除己选信息");
  EXPECT_TRUE(panel.BeginLabel()->toolTip().isEmpty());

  // A panel built in design mode starts with its check box checked, unlike the default panel
  // above.
  TSelectPanel designed(nullptr, nullptr, /*design_mode=*/true);
  EXPECT_TRUE(designed.TypeCheckBox()->Checked());
}

// The layout arithmetic, restated with the widths of this font.
struct Metrics {
  // Every figure is measured with the panel's current font and the labels' current texts, so a
  // Metrics must be built after any font or word change it should reflect.
  explicit Metrics(const TSelectPanel& panel)
      : caption_height(QFontMetrics(panel.font()).height()),
        begin_word(QFontMetrics(panel.font()).horizontalAdvance(panel.BeginLabel()->text())),
        end_word(QFontMetrics(panel.font()).horizontalAdvance(panel.EndLabel()->text())),
        hint_word(QFontMetrics(panel.font()).horizontalAdvance(panel.HintWord())) {}
  int caption_height, begin_word, end_word, hint_word;
};

// The enumerated properties are Qt enumerations: a form loader or the text
// converter reaches them by name and by their keys, and writing one runs its
// setter (the style change swaps the size).
TEST(SelectPanel, EnumeratedPropertiesByNameAndKey) {
  // Each case reads a property's key through the meta-object, writes a new key by name as a
  // string, and reads the key back.
  TSelectPanel panel;
  struct Case {
    QObject* object;
    const char* property;
    const char* initial_key;
    const char* new_key;
  };
  // The first four cases are the panel's own properties; the last two belong to its check box.
  for (const Case& c : {Case{&panel, "Style", "sp_Range", "sp_Discrete"},
                        Case{&panel, "CheckDuplicate", "cd_None", "cd_CaseInsensitive"},
                        Case{&panel, "ValueType", "vt_String", "vt_Date"},
                        Case{&panel, "DateType", "dt_NoneCare", "dt_DDMMYYYY"},
                        Case{panel.TypeCheckBox(), "State", "cbUnchecked", "cbGrayed"},
                        Case{panel.TypeCheckBox(), "Alignment", "taRightJustify", "taLeftJustify"}}) {
    const QMetaObject* meta = c.object->metaObject();
    const QMetaProperty property = meta->property(meta->indexOfProperty(c.property));
    ASSERT_TRUE(property.isValid()) << c.property;
    ASSERT_TRUE(property.isEnumType()) << c.property;
    const QMetaEnum keys = property.enumerator();
    // The lambda re-reads the property on every call, so after the write it reports the new key.
    // The enum's integer is mapped back to its key name.
    auto key = [&] { return std::string(keys.valueToKey(property.read(c.object).toInt())); };
    EXPECT_EQ(key(), c.initial_key);
    // QMetaProperty::write converts the key string to the enum value. It returns false if the
    // string is not one of the enum's keys.
    EXPECT_TRUE(property.write(c.object, QString::fromLatin1(c.new_key))) << c.property;
    EXPECT_EQ(key(), c.new_key);
  }
  // Writing Style by name ran the setter, so the size swapped to the kept 200x105 just as a direct
  // SetStyle would.
  EXPECT_EQ(panel.Style(), TSelectPanel::sp_Discrete);
  EXPECT_EQ(panel.size(), QSize(200, 105));
  EXPECT_EQ(panel.ValueType(), TSelectPanel::vt_Date);
  EXPECT_EQ(panel.TypeCheckBox()->State(), TBitCheckBox::cbGrayed);
}

TEST(SelectPanel, HorizontalRangeLayout) {
  // The range layout is checked both with the look-up buttons and without them, where they are
  // hidden and their space is removed.
  for (bool can_open : {true, false}) {
    TSelectPanel panel;
    panel.SetCanOpenWin(can_open);
    Metrics m(panel);
    // Pages start 3 pixels below the caption. With a caption height of 12, top is 15 and the page
    // is 348x27 (45 - 15 - 3).
    int top = m.caption_height + 3;
    QRect page(2, top, 353 - 2 - 1 - 2, 45 - top - 1 - 2);
    EXPECT_EQ(panel.RangePanel()->geometry(), page);
    EXPECT_EQ(panel.ListPanel()->geometry(), page);
    // The edit row is centred vertically on the page. With a page height of 27, row = (27 - 24) /
    // 2 = 1.
    int row = (page.height() - 24) / 2;
    EXPECT_EQ(panel.BeginLabel()->geometry(), QRect(2, row, m.begin_word, m.caption_height));
    // Each edit gets half of the width left over after the labels, buttons and 2-pixel gaps, minus
    // 1. With a page width of 348 and both words 12 wide: 348-2-12-2-23-2-12-2-23-2 = 268, giving
    // 268/2-1 = 133. Without buttons: 348-2-12-2-12-2 = 318, giving 158.
    int edit = can_open ? ((page.width() - 2 - m.begin_word - 2 - 23 - 2 - m.end_word - 2 - 23 - 2) / 2) - 1
                        : ((page.width() - 2 - m.begin_word - 2 - m.end_word - 2) / 2) - 1;
    // The begin edit starts 1 pixel after the begin word, which is itself 2 pixels from the page
    // edge.
    int x = 2 + m.begin_word + 1;
    EXPECT_EQ(panel.BeginEdit()->geometry(), QRect(x, row, edit, 24)) << can_open;
    x += edit;
    if (can_open) {
      EXPECT_EQ(panel.BeginF2()->pos(), QPoint(x + 2, row));
      x += 2 + 23 + 2;
    } else {
      // Without a look-up button, the gap between the begin edit and the end word is 4 pixels
      // instead of 2 + 23 + 2.
      x += 4;
      EXPECT_TRUE(panel.BeginF2()->isHidden());
    }
    EXPECT_EQ(panel.EndLabel()->pos(), QPoint(x, row));
    x += m.end_word + 2;
    EXPECT_EQ(panel.EndEdit()->geometry(), QRect(x, row, edit, 24));
    // The end button's position is checked in both passes of the loop, with the button shown or
    // hidden.
    EXPECT_EQ(panel.EndF2()->pos(), QPoint(x + edit + 2, row));
  }
}

// Changing the font reruns the layout at once: the label widths and the page top follow the new
// font metrics.
TEST(SelectPanel, FontAndSizeChangesRerunTheLayout) {
  TSelectPanel panel;
  int before = panel.BeginLabel()->width();
  QFont big = panel.font();
  big.setPixelSize(24);
  panel.setFont(big);
  Metrics m(panel);
  EXPECT_GT(m.begin_word, before);
  EXPECT_EQ(panel.BeginLabel()->width(), m.begin_word);
  EXPECT_EQ(panel.RangePanel()->y(), m.caption_height + 3);
  ASSERT_TRUE(ShowActive(&panel));  // a hidden widget gets its resize event when shown
  panel.resize(500, 60);
  // The page keeps the same 5-pixel horizontal margin as at 353 wide: 500 - 5 = 495.
  EXPECT_EQ(panel.RangePanel()->width(), 500 - 5);
}

// In the vertical arrangement each label takes the second word from its word list instead of the
// first.
TEST(SelectPanel, VerticalRangeLayout) {
  TSelectPanel panel;
  panel.SetBeginWords({"起", "起始日期"});
  panel.SetFinalWords({"止", "截止日期"});
  panel.SetUseVertical(true);
  // Turning vertical while in sp_Range swaps the panel to the kept 200x105 size before the layout
  // is checked.
  ASSERT_EQ(panel.size(), QSize(200, 105));
  Metrics m(panel);
  EXPECT_EQ(panel.BeginLabel()->text(), "起始日期");
  EXPECT_EQ(panel.EndLabel()->text(), "截止日期");
  int top = m.caption_height + 3;
  QRect page(2, top, 200 - 5, 105 - top - 3);
  EXPECT_EQ(panel.RangePanel()->geometry(), page);
  // The two 24-pixel rows split the page height into three equal gaps. With a caption height of 12
  // the page is 87 high: a = (87 - 48) / 3 = 13, the begin row sits at 13 and the end row at 13 +
  // 13 + 24 = 50.
  int a = (page.height() - 24 - 24) / 3;
  EXPECT_EQ(panel.BeginLabel()->pos(), QPoint(2, a));
  // The edit fills the page width less the begin word, one 23-pixel button and 4 pixels of gaps.
  // Both rows use the begin word's width, so the two edits line up.
  int edit = page.width() - 2 - m.begin_word - 23 - 4;
  EXPECT_EQ(panel.BeginEdit()->geometry(), QRect(2 + m.begin_word + 2, a, edit, 24));
  EXPECT_EQ(panel.BeginF2()->pos(), QPoint(2 + m.begin_word + 2 + edit + 1, a));
  EXPECT_EQ(panel.EndLabel()->pos(), QPoint(2, a + a + 24));
  EXPECT_EQ(panel.EndEdit()->geometry(), QRect(2 + m.begin_word + 2, a + a + 24, edit, 24));
  // The end button shares the begin button's x, since both edits have the same left edge and
  // width.
  EXPECT_EQ(panel.EndF2()->pos(), QPoint(panel.BeginF2()->x(), a + a + 24));
  panel.SetCanOpenWin(false);
  // Without buttons the edit regains the button's space, leaving only 2-pixel gaps on each side of
  // the label.
  EXPECT_EQ(panel.BeginEdit()->width(), page.width() - 2 - m.begin_word - 2);
}

// The discrete style swaps to the 200x105 size and shows only the list page.
TEST(SelectPanel, DiscreteAndUserChoiceLayouts) {
  TSelectPanel panel;
  panel.SetStyle(TSelectPanel::sp_Discrete);
  ASSERT_EQ(panel.size(), QSize(200, 105));
  Metrics m(panel);
  int top = m.caption_height + 3;
  QRect page(2, top, 200 - 5, 105 - top - 3);
  EXPECT_EQ(panel.ListPanel()->geometry(), page);
  EXPECT_TRUE(panel.TypeCheckBox()->isHidden());
  // The list leaves a 26-pixel column for the buttons. On a 195-wide page it is 169 wide; the
  // buttons sit at x 171 and stack 23 pixels apart at y 0, 23 and 46.
  EXPECT_EQ(panel.ListView()->geometry(), QRect(0, 0, page.width() - 23 - 3, page.height()));
  EXPECT_EQ(panel.ListF2()->pos(), QPoint(page.width() - 23 - 3 + 2, 0));
  EXPECT_EQ(panel.DeleteButton()->pos(), QPoint(panel.ListF2()->x(), 23));
  EXPECT_EQ(panel.ClearButton()->pos(), QPoint(panel.ListF2()->x(), 46));

  panel.SetStyle(TSelectPanel::sp_UserChoice);
  EXPECT_EQ(panel.size(), QSize(200, 105));  // discrete to user choice keeps the size
  EXPECT_FALSE(panel.TypeCheckBox()->isHidden());
  // The check box stands 16 pixels in, just under the caption. It is one caption height plus 2
  // tall, and as wide as the hint word plus 24.
  EXPECT_EQ(panel.TypeCheckBox()->geometry(),
            QRect(16, m.caption_height + 1, m.hint_word + 24, m.caption_height + 2));
  // The pages start just below the check box. With a caption height of 12 that is 13 + 14 = 27,
  // giving 196 x 76 pages (105 - 27 - 2).
  int page_top = m.caption_height + 1 + m.caption_height + 2;
  QRect choice_page(2, page_top, 200 - 4, 105 - page_top - 2);
  EXPECT_EQ(panel.RangePanel()->geometry(), choice_page);
  EXPECT_EQ(panel.ListPanel()->geometry(), choice_page);
  // Vertical range arrangement and list arrangement on these pages.
  int a = (choice_page.height() - 48) / 3;
  EXPECT_EQ(panel.BeginEdit()->y(), a);
  EXPECT_EQ(panel.ListView()->width(), choice_page.width() - 26);
}

// Each swap stores the size being left as the other size, so the next swap can restore it.
TEST(SelectPanel, StyleChangesSwapTheSizeWithTheKeptOne) {
  TSelectPanel panel;
  panel.SetStyle(TSelectPanel::sp_Discrete);
  EXPECT_EQ(panel.size(), QSize(200, 105));
  // After the first swap, the other size holds the 353x45 that the range style had.
  EXPECT_EQ(panel.OtherWidth(), 353);
  EXPECT_EQ(panel.OtherHeight(), 45);
  panel.SetStyle(TSelectPanel::sp_Range);
  EXPECT_EQ(panel.size(), QSize(353, 45));
  EXPECT_EQ(panel.OtherWidth(), 200);
  // Orientation swaps too, only in sp_Range and only on a change.
  panel.SetUseVertical(true);
  EXPECT_EQ(panel.size(), QSize(200, 105));
  // Setting the same orientation again is not a change, so the size stays as it is.
  panel.SetUseVertical(true);
  EXPECT_EQ(panel.size(), QSize(200, 105));
  // Vertical range to list keeps the size: both use the other arrangement.
  panel.SetStyle(TSelectPanel::sp_Discrete);
  EXPECT_EQ(panel.size(), QSize(200, 105));
  panel.SetUseVertical(false);  // no effect outside sp_Range
  EXPECT_TRUE(panel.UseVertical());
  // Loading from a stored form never swaps.
  TSelectPanel loading;
  // While loading is set, style changes apply without resizing, so the stored size survives.
  loading.SetLoading(true);
  loading.SetStyle(TSelectPanel::sp_Discrete);
  EXPECT_EQ(loading.size(), QSize(353, 45));
}

// OnStyleChanging gets the current style and may refuse the new one through accept or replace it
// through next.
TEST(SelectPanel, StyleChangingCanVetoOrReplace) {
  TSelectPanel panel;
  std::vector<std::string> log;
  // The handler is assigned directly rather than connected, because it must write back through its
  // reference parameters.
  panel.OnStyleChanging = [&](QObject* sender, TSelectPanel::TSelectStyle now,
                              TSelectPanel::TSelectStyle& next, bool& accept) {
    EXPECT_EQ(sender, &panel);
    EXPECT_EQ(now, TSelectPanel::sp_Range);
    log.push_back("changing");
    if (next == TSelectPanel::sp_Discrete) accept = false;
    if (next == TSelectPanel::sp_UserChoice) next = TSelectPanel::sp_Range;
  };
  // The page geometry is kept to show that a refused change leaves the layout untouched.
  QRect before = panel.RangePanel()->geometry();
  panel.SetStyle(TSelectPanel::sp_Discrete);
  EXPECT_EQ(panel.Style(), TSelectPanel::sp_Range);
  EXPECT_EQ(panel.size(), QSize(353, 45));
  EXPECT_EQ(panel.RangePanel()->geometry(), before);
  EXPECT_TRUE(panel.ListPanel()->isHidden());

  panel.OnStyleChanging = [&](QObject*, TSelectPanel::TSelectStyle, TSelectPanel::TSelectStyle& next, bool&) {
    if (next == TSelectPanel::sp_Discrete) next = TSelectPanel::sp_UserChoice;
  };
  // OnStyleChange is a signal that fires after the layout has been redone. It carries the old
  // style and the final new style, here the replacement sp_UserChoice.
  QObject::connect(&panel, &TSelectPanel::OnStyleChange, &panel,
                   [&](QObject*, TSelectPanel::TSelectStyle old_style, TSelectPanel::TSelectStyle new_style) {
                     EXPECT_EQ(old_style, TSelectPanel::sp_Range);
                     EXPECT_EQ(new_style, TSelectPanel::sp_UserChoice);
                     EXPECT_EQ(panel.Style(),
                               TSelectPanel::sp_Range);               // Style takes the value after the event
                     EXPECT_FALSE(panel.TypeCheckBox()->isHidden());  // after the layout
                     log.push_back("change");
                   });
  panel.SetStyle(TSelectPanel::sp_Discrete);
  EXPECT_EQ(panel.Style(), TSelectPanel::sp_UserChoice);
  // Only "changing" and "change" are logged: the refused change and the later change each ran
  // once, in that order.
  EXPECT_EQ(log, (std::vector<std::string>{"changing", "change"}));

  // Design mode raises neither event.
  TSelectPanel designed(nullptr, nullptr, true);
  // In design mode the setter applies the value directly, with no changing event.
  bool raised = false;
  designed.OnStyleChanging = [&](QObject*, TSelectPanel::TSelectStyle, TSelectPanel::TSelectStyle&, bool&) {
    raised = true;
  };
  designed.SetStyle(TSelectPanel::sp_Discrete);
  EXPECT_FALSE(raised);
  EXPECT_EQ(designed.Style(), TSelectPanel::sp_Discrete);
}

// In sp_UserChoice the unchecked box shows the list page and the checked box shows the range page.
TEST(SelectPanel, UserChoiceCheckBoxSwitchesPages) {
  Form form;
  TSelectPanel& panel = *form.panel;
  panel.SetStyle(TSelectPanel::sp_UserChoice);
  // The form is shown first so that isVisible reflects which page is really displayed.
  ASSERT_TRUE(ShowActive(&form));
  EXPECT_FALSE(panel.TypeCheckBox()->Checked());
  EXPECT_TRUE(panel.ListPanel()->isVisible());
  EXPECT_FALSE(panel.RangePanel()->isVisible());
  EXPECT_FALSE(panel.InRangeMode());
  int type_clicks = 0;
  QObject::connect(&panel, &TSelectPanel::OnTypeClick, &panel, [&](QObject* sender) {
    EXPECT_EQ(sender, &panel);
    ++type_clicks;
  });
  QTest::mouseClick(panel.TypeCheckBox(), Qt::LeftButton);
  EXPECT_TRUE(panel.TypeCheckBox()->Checked());
  EXPECT_TRUE(panel.UserChoice());
  EXPECT_TRUE(panel.RangePanel()->isVisible());
  EXPECT_FALSE(panel.ListPanel()->isVisible());
  EXPECT_EQ(type_clicks, 1);
  // Setting UserChoice in code also emits OnTypeClick, which brings the count to 2 as a mouse
  // click would.
  panel.SetUserChoice(false);
  EXPECT_FALSE(panel.TypeCheckBox()->Checked());
  EXPECT_TRUE(panel.ListPanel()->isVisible());
  EXPECT_EQ(type_clicks, 2);
  // Outside sp_UserChoice setting it does nothing.
  panel.SetStyle(TSelectPanel::sp_Discrete);
  // Outside sp_UserChoice the setter is ignored: UserChoice stays false and no click is emitted.
  panel.SetUserChoice(true);
  EXPECT_FALSE(panel.UserChoice());
  EXPECT_EQ(type_clicks, 2);
}

// Duplicate removal runs as CheckDuplicate is set, and only on the list page.
TEST(SelectPanel, DuplicateRemovalByCheckDuplicate) {
  struct Case {
    TSelectPanel::TCheckDuplicate value;
    QStringList left;
  };
  // cd_None and cd_CheckCase keep "abc" and "ABC" as different values. Only cd_CaseInsensitive
  // drops "ABC", the later of the two.
  for (const Case& c : {Case{TSelectPanel::cd_None, {"abc", "ABC", "abd"}},
                        Case{TSelectPanel::cd_CheckCase, {"abc", "ABC", "abd"}},
                        Case{TSelectPanel::cd_CaseInsensitive, {"abc", "abd"}}}) {
    TSelectPanel panel;
    panel.SetStyle(TSelectPanel::sp_Discrete);
    panel.SetItems({{"abc"}, {"ABC"}, {"abd"}});
    panel.SetCheckDuplicate(c.value);
    EXPECT_EQ(Captions(panel), c.left) << c.value;
    // Any setting other than cd_None also turns SortListBox on, which the removal of adjacent
    // duplicates depends on.
    EXPECT_EQ(panel.SortListBox(), c.value != TSelectPanel::cd_None);
  }
  // In range mode nothing is removed.
  TSelectPanel range;
  // The range style is the default, so the rows are kept as set.
  range.SetItems({{"x"}, {"X"}});
  range.SetCheckDuplicate(TSelectPanel::cd_CaseInsensitive);
  EXPECT_EQ(Captions(range), (QStringList{"x", "X"}));
}

// Without regard to case means the system's upper case: ASCII letters only.
// Letters beyond ASCII that differ in case (a-umlaut, full-width a) are two
// values.
TEST(SelectPanel, CaseInsensitiveDuplicatesDifferInAsciiLettersOnly) {
  struct Case {
    QStringList rows;
    QStringList left;
  };
  // The last case differs only in an ASCII letter, so its second row is removed even though the
  // first letter is non-ASCII.
  const Case cases[] = {
      {{"ab1", "AB1"}, {"ab1"}},
      {{"\u00e4", "\u00c4"}, {"\u00e4", "\u00c4"}},
      {{"\uff41", "\uff21"}, {"\uff41", "\uff21"}},
      {{"\u00e4b", "\u00e4B"}, {"\u00e4b"}},
  };
  for (const Case& c : cases) {
    TSelectPanel panel;
    panel.SetStyle(TSelectPanel::sp_Discrete);
    // Each panel is switched to sp_Discrete first, since removal never runs on the range page.
    panel.SetItems({{c.rows[0]}, {c.rows[1]}});
    panel.SetCheckDuplicate(TSelectPanel::cd_CaseInsensitive);
    EXPECT_EQ(Captions(panel), c.left) << c.rows.join(',').toStdString();
  }
}

// A long list keeps every rule: sorted as rows are set or added (rows that
// compare equal in the order they came, an added one after its equals),
// adjacent duplicates removed once, the selection and the current row kept
// through sorting and removal, the selected rows deleted.
TEST(SelectPanel, LongListKeepsTheListRules) {
  // A scrambled order of 3000 rows exercises sorting and removal well beyond a handful of rows.
  const int n = 3000;
  // Captions 20000000..20002999 in a scrambled order (7919 is prime to n).
  QList<QStringList> rows;
  // Because 7919 and 3000 share no factor, i * 7919 % 3000 visits each of 0..2999 once. For
  // example, i = 1 gives 1919 and i = 2 gives 838.
  for (int i = 0; i < n; ++i) rows.append({QString::number(20000000 + (i * 7919) % n)});
  rows.append({"X"});
  rows.append({"x"});
  Form form;
  TSelectPanel& panel = *form.panel;
  panel.SetStyle(TSelectPanel::sp_Discrete);
  panel.SetSortListBox(true);
  panel.SetItems(rows);
  // The added "20000005" sorts after its equal, which is why indices 5 and 6 both hold 20000005 in
  // the loop below.
  panel.AddItem({"20000005"});
  panel.AddItem({"X"});
  ASSERT_TRUE(ShowActive(&form));
  QStringList captions = Captions(panel);
  ASSERT_EQ(captions.size(), n + 4);
  for (int i = 0; i <= n; ++i) {
    // Indices 0..5 hold numbers 0..5 and every later index is one behind: index 6 holds 5 again,
    // index 3000 holds 2999.
    const int number = i <= 5 ? i : i - 1;
    ASSERT_EQ(captions[i], QString::number(20000000 + number)) << i;
  }
  // "X" and "x" compare equal and keep the order they were set in. The added "X" goes after both
  // of them.
  EXPECT_EQ(captions.mid(n + 1), (QStringList{"X", "x", "X"}));

  QTreeWidget* list = panel.ListView();
  // Row 100 holds 20000099 and row 200 holds 20000199, because of the extra 20000005 at index 6.
  list->topLevelItem(100)->setSelected(true);
  list->setCurrentItem(list->topLevelItem(200), 0, QItemSelectionModel::NoUpdate);
  // Removal drops the second 20000005, "x" and the last "X", leaving n + 1 rows. The selection and
  // the current row stay on their rows even though those rows move up one index.
  panel.SetCheckDuplicate(TSelectPanel::cd_CaseInsensitive);
  captions = Captions(panel);
  ASSERT_EQ(captions.size(), n + 1);
  EXPECT_EQ(captions.mid(4, 3), (QStringList{"20000004", "20000005", "20000006"}));
  EXPECT_EQ(captions.last(), "X");
  ASSERT_EQ(list->selectedItems().size(), 1);
  EXPECT_EQ(list->selectedItems()[0]->text(0), "20000099");
  EXPECT_EQ(list->currentItem()->text(0), "20000199");

  list->clearSelection();
  // This selects indices 0, 2, ..., 2998, which are 1500 rows holding the even numbers. Index
  // 3000, "X", is left unselected.
  for (int i = 0; i < n; i += 2) list->topLevelItem(i)->setSelected(true);
  QTest::mouseClick(panel.DeleteButton(), Qt::LeftButton);
  captions = Captions(panel);
  // What remains is the 1500 odd numbers from 20000001 to 20002999, plus "X".
  ASSERT_EQ(captions.size(), n / 2 + 1);
  EXPECT_EQ(captions.first(), "20000001");
  EXPECT_EQ(captions[n / 2 - 1], "20002999");
  EXPECT_TRUE(list->selectedItems().isEmpty());
}

TEST(SelectPanel, SortingByHeaderClickAndRowComparison) {
  Form form;
  TSelectPanel& panel = *form.panel;
  panel.SetStyle(TSelectPanel::sp_Discrete);
  panel.SetColumnCaptions({"日期", "说明"});
  panel.SetShowColumnHeader(true);
  panel.SetItems({{"b", "2"}, {"a", "3"}, {"B", "1"}, {"c", "1"}});
  ASSERT_TRUE(ShowActive(&form));
  QHeaderView* header = panel.ListView()->header();
  // The click lands 5 pixels into the column's section, at half the header's height.
  auto click_header = [&](int column) {
    QPoint at(header->sectionViewportPosition(column) + 5, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, at);
  };
  click_header(0);  // column 0 is the sort column: descending
  EXPECT_FALSE(panel.SortAscending());
  // In column 0 "b" and "B" are equal, so column 1 decides. Descending, "b" with 2 comes before
  // "B" with 1.
  EXPECT_EQ(Captions(panel), (QStringList{"c", "b", "B", "a"}));
  click_header(0);
  EXPECT_TRUE(panel.SortAscending());
  // b and B are equal in column 0; column 1 decides (B has 1, b has 2).
  EXPECT_EQ(Captions(panel), (QStringList{"a", "B", "b", "c"}));
  click_header(1);  // sub-item first, then the caption
  EXPECT_EQ(panel.SortColumn(), 1);
  EXPECT_TRUE(panel.SortAscending());
  // By column 1 the values are 1, 1, 2, 3. "B" and "c" tie on 1 and their captions order them, B
  // before c.
  EXPECT_EQ(Captions(panel), (QStringList{"B", "c", "b", "a"}));
  click_header(1);
  // Descending reverses the tie-break as well, so "c" now comes before "B".
  EXPECT_EQ(Captions(panel), (QStringList{"a", "b", "c", "B"}));

  // A row with fewer sub-items counts as empty there.
  TSelectPanel short_rows;
  short_rows.SetColumnCaptions({"a", "b", "c"});
  QTreeWidgetItem* full = short_rows.AddItem({"x", "1", "2"});
  QTreeWidgetItem* bare = short_rows.AddItem({"x"});
  // The captions are equal, so the sub-items decide: full's "1" against bare's missing value,
  // which counts as empty, gives a positive result.
  EXPECT_GT(short_rows.CompareRows(full, bare), 0);

  // A kept-sorted list puts added rows in order.
  TSelectPanel sorted;
  sorted.SetSortListBox(true);
  sorted.AddItem({"m"});
  sorted.AddItem({"C"});
  sorted.AddItem({"z"});
  sorted.AddItem({"a"});
  // "C" lands between "a" and "m", so the kept-sorted order ignores case, as the header sorting
  // does.
  EXPECT_EQ(Captions(sorted), (QStringList{"a", "C", "m", "z"}));
}

TEST(SelectPanel, DeleteAndClearButtons) {
  Form form;
  TSelectPanel& panel = *form.panel;
  panel.SetStyle(TSelectPanel::sp_Discrete);
  panel.SetItems({{"1"}, {"2"}, {"3"}, {"4"}});
  ASSERT_TRUE(ShowActive(&form));
  QTreeWidget* list = panel.ListView();
  list->topLevelItem(1)->setSelected(true);
  list->topLevelItem(2)->setSelected(true);
  // The handler starts with accept true. It copies the test's accept flag over it, so the first
  // click is refused.
  bool accept = false;
  QObject* sender = nullptr;
  panel.OnDeleteClick = [&](QObject* s, bool& a) {
    sender = s;
    EXPECT_TRUE(a);
    a = accept;
  };
  QTest::mouseClick(panel.DeleteButton(), Qt::LeftButton);
  // The sender is the delete button itself, not the panel.
  EXPECT_EQ(sender, panel.DeleteButton());
  EXPECT_EQ(Captions(panel), (QStringList{"1", "2", "3", "4"}));
  accept = true;
  QTest::mouseClick(panel.DeleteButton(), Qt::LeftButton);
  // The selected rows "2" and "3" are deleted once the handler allows it.
  EXPECT_EQ(Captions(panel), (QStringList{"1", "4"}));

  QObject* cleared_by = nullptr;
  QObject::connect(&panel, &TSelectPanel::OnClearClick, &panel, [&](QObject* s) { cleared_by = s; });
  QTest::mouseClick(panel.ClearButton(), Qt::LeftButton);
  EXPECT_TRUE(panel.Items().isEmpty());
  EXPECT_EQ(cleared_by, panel.ClearButton());
  // Clearing removes every row and puts the focus on the list.
  EXPECT_TRUE(list->hasFocus());
}

TEST(SelectPanel, LookUpButtonSendsTheRequestThenOnOpenWinClick) {
  Form form;
  std::vector<std::string> log;
  form.log = &log;
  TSelectPanel& panel = *form.panel;
  ASSERT_TRUE(ShowActive(&form));
  // The connection is kept so it can be removed before the end button is clicked.
  const QMetaObject::Connection open_win = QObject::connect(&panel, &TSelectPanel::OnOpenWinClick, &panel,
                                                            [&](TSelectPanel* parent, QWidget* control) {
                                                              EXPECT_EQ(parent, &panel);
                                                              EXPECT_EQ(control, panel.BeginEdit());
                                                              EXPECT_TRUE(panel.BeginEdit()->hasFocus());
                                                              log.push_back("OnOpenWinClick");
                                                            });
  QTest::mouseClick(panel.BeginF2(), Qt::LeftButton);
  ASSERT_EQ(form.requests.size(), 1u);
  // The begin button sends a WParam of 0 and names the begin edit as the control.
  EXPECT_EQ(form.requests[0].first, 0);
  EXPECT_EQ(form.requests[0].second, panel.BeginEdit());
  // The request reaches the form before OnOpenWinClick is emitted, and by then the begin edit
  // already has the focus.
  EXPECT_EQ(log, (std::vector<std::string>{"request", "OnOpenWinClick"}));

  QObject::disconnect(open_win);
  QTest::mouseClick(panel.EndF2(), Qt::LeftButton);
  EXPECT_EQ(form.requests.back().second, panel.EndEdit());
  // On the list page the list button's request names the list view as the control.
  panel.SetStyle(TSelectPanel::sp_Discrete);
  QTest::mouseClick(panel.ListF2(), Qt::LeftButton);
  EXPECT_EQ(form.requests.back().second, panel.ListView());
  EXPECT_EQ(form.requests.size(), 3u);

  // An owner given at construction receives it instead; design mode sends nothing.
  Form owner;
  QWidget elsewhere;
  // The panel lives inside elsewhere, but the owner given at construction is the one that receives
  // its requests.
  TSelectPanel owned(&elsewhere, &owner);
  ASSERT_TRUE(ShowActive(&elsewhere));
  QTest::mouseClick(owned.BeginF2(), Qt::LeftButton);
  EXPECT_EQ(owner.requests.size(), 1u);
  // After design mode is turned on, a click sends nothing, and the owner's count stays at 1.
  owned.SetDesignMode(true);
  QTest::mouseClick(owned.BeginF2(), Qt::LeftButton);
  EXPECT_EQ(owner.requests.size(), 1u);
}

TEST(SelectPanel, LookUpGlyphIsSharedByTheThreeButtons) {
  TSelectPanel panel;
  panel.SetGlyphIndex(12);
  // One setter updates the glyph of all three look-up buttons.
  for (TF2Button* b : {panel.BeginF2(), panel.EndF2(), panel.ListF2()}) EXPECT_EQ(b->GlyphIndex(), 12);
  EXPECT_EQ(panel.GlyphIndex(), 12);
}

TEST(SelectPanel, LeavingThePanelOrdersTheRange) {
  Form form;
  TSelectPanel& panel = *form.panel;
  // With vt_Number the two texts are compared as numbers, so 3 is less than 20 and the edits are
  // swapped.
  panel.SetValueType(TSelectPanel::vt_Number);
  ASSERT_TRUE(ShowActive(&form));
  std::vector<std::string> log;
  QObject::connect(&panel, &TSelectPanel::OnExit, &panel, [&](QObject* sender) {
    EXPECT_EQ(sender, &panel);
    log.push_back(panel.BeginEdit()->text().toStdString() + "-" + panel.EndEdit()->text().toStdString());
  });
  panel.BeginEdit()->setFocus();
  QTest::keyClicks(panel.BeginEdit(), "20");
  // Moving between sub-controls is not leaving the panel, so OnExit must not fire yet.
  QTest::keyClick(panel.BeginEdit(), Qt::Key_Tab);  // to the end edit: still inside
  ASSERT_TRUE(panel.EndEdit()->hasFocus() || panel.EndF2()->hasFocus() ||
              panel.isAncestorOf(QApplication::focusWidget()));
  EXPECT_TRUE(log.empty());
  panel.EndEdit()->setFocus();
  // The end edit is typed with spaces; the expected result below has the begin edit holding "3"
  // without them.
  QTest::keyClicks(panel.EndEdit(), " 3 ");
  // Focus leaving the panel orders the range first and then emits OnExit once, so the log already
  // sees "3-20".
  form.outside->setFocus();
  EXPECT_EQ(panel.BeginEdit()->text(), "3");
  EXPECT_EQ(panel.EndEdit()->text(), "20");
  EXPECT_EQ(log, std::vector<std::string>{"3-20"});

  // The same texts as strings stay: "20" sorts before "3".
  panel.SetValueType(TSelectPanel::vt_String);
  panel.BeginEdit()->setText("20");
  panel.EndEdit()->setText("3");
  panel.BeginEdit()->setFocus();
  form.outside->setFocus();
  EXPECT_EQ(panel.BeginEdit()->text(), "20");
}

TEST(SelectPanel, EditMaskKeepsTheTextsAndSetsBlankText) {
  TSelectPanel panel;
  panel.BeginEdit()->setText("20030101");
  panel.EndEdit()->setText("20031231");
  int changes = 0;
  QObject::connect(panel.BeginEdit(), &TPellMaskEdit::OnChange, panel.BeginEdit(),
                   [&](QObject*) { ++changes; });
  // The mask reformats both existing texts without any OnChange. BlankText becomes what an empty
  // edit shows under this mask.
  panel.SetEditMask("!9999/99/99;1;_");
  EXPECT_EQ(changes, 0);
  EXPECT_EQ(panel.BlankText(), "//");
  EXPECT_EQ(panel.BeginEdit()->text(), "2003/01/01");
  EXPECT_EQ(panel.EndEdit()->text(), "2003/12/31");
  EXPECT_EQ(panel.BeginEdit()->EditMask(), "!9999/99/99;1;_");
  // An untouched masked begin edit prevents ordering.
  panel.BeginEdit()->clear();
  // DoExit sees the begin edit showing only the blank text and leaves both edits unordered.
  panel.DoExit();
  EXPECT_EQ(panel.BeginEdit()->text(), "//");
  EXPECT_EQ(panel.EndEdit()->text(), "2003/12/31");
}

TEST(SelectPanel, EnabledGoesDownAndSetFocusPicksTheList) {
  Form form;
  TSelectPanel& panel = *form.panel;
  ASSERT_TRUE(ShowActive(&form));
  // The begin edit is disabled on its own before the panel is, to see whether the panel's
  // SetEnabled(true) overrides it.
  panel.BeginEdit()->setEnabled(false);
  panel.SetEnabled(false);
  EXPECT_FALSE(panel.ChildrenEnabled());
  EXPECT_FALSE(panel.ListView()->isEnabled());
  panel.SetEnabled(true);
  EXPECT_TRUE(panel.BeginEdit()->isEnabled());  // set explicitly on every child
  EXPECT_TRUE(panel.ClearButton()->isEnabled());

  panel.SetStyle(TSelectPanel::sp_Discrete);
  // In the list style SetFocus gives the focus to the list view.
  panel.SetFocus();
  EXPECT_TRUE(panel.ListView()->hasFocus());
  panel.SetStyle(TSelectPanel::sp_Range);
  form.outside->setFocus();
  panel.SetFocus();
  // In the range style the focus lands on the panel or somewhere inside it.
  EXPECT_TRUE(panel.hasFocus() || panel.isAncestorOf(QApplication::focusWidget()));
}

TEST(SelectPanel, SubControlEventsArePresentedAsThePanels) {
  Form form;
  TSelectPanel& panel = *form.panel;
  ASSERT_TRUE(ShowActive(&form));
  std::vector<QObject*> clicks;
  std::vector<std::pair<QObject*, QPoint>> downs;
  QObject::connect(&panel, &TSelectPanel::OnClick, &panel, [&](QObject* s) { clicks.push_back(s); });
  QObject::connect(
      &panel, &TSelectPanel::OnMouseDown, &panel,
      [&](QObject* s, Qt::MouseButton, Qt::KeyboardModifiers, QPoint p) { downs.emplace_back(s, p); });
  // A label click is reported with the panel as sender, and its position is mapped into the
  // panel's coordinates.
  QTest::mouseClick(panel.BeginLabel(), Qt::LeftButton, Qt::NoModifier, QPoint(1, 1));
  ASSERT_EQ(downs.size(), 1u);
  ASSERT_EQ(clicks.size(), 1u);
  EXPECT_EQ(clicks[0], &panel);
  ASSERT_EQ(downs.size(), 1u);
  EXPECT_EQ(downs[0].first, &panel);
  // (1, 1) in the label becomes the label's offset in the panel plus (1, 1).
  EXPECT_EQ(downs[0].second, panel.BeginLabel()->mapTo(&panel, QPoint(1, 1)));

  // An edit keeps itself as sender, and its position stays in the edit's own coordinates.
  QTest::mouseClick(panel.BeginEdit(), Qt::LeftButton, Qt::NoModifier, QPoint(3, 4));
  EXPECT_EQ(clicks.back(), panel.BeginEdit());
  EXPECT_EQ(downs.back(), std::make_pair(static_cast<QObject*>(panel.BeginEdit()), QPoint(3, 4)));

  // Buttons raise mouse events as the panel but no click of the panel.
  size_t before = clicks.size();
  // The look-up button adds a mouse-down event as the panel, but no OnClick.
  QTest::mouseClick(panel.BeginF2(), Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));
  EXPECT_EQ(clicks.size(), before);
  EXPECT_EQ(downs.back().second, panel.BeginF2()->mapTo(&panel, QPoint(2, 2)));

  std::vector<QObject*> keys;
  // OnKeyDown fires for every key, including the "x" that OnKeyPress swallows, so three events are
  // logged.
  panel.OnKeyDown = [&](QObject* s, QKeyEvent*) { keys.push_back(s); };
  // Clearing the key string in OnKeyPress stops that character from reaching the edit.
  panel.OnKeyPress = [&](QObject*, QString& key) {
    if (key == "x") key.clear();  // swallowed
  };
  panel.BeginEdit()->clear();
  panel.BeginEdit()->setFocus();
  QTest::keyClicks(panel.BeginEdit(), "1x2");
  EXPECT_EQ(panel.BeginEdit()->text(), "12");
  EXPECT_EQ(keys, (std::vector<QObject*>(3, panel.BeginEdit())));
}

// Key events come with the sub-control that has them as Sender: the check
// box, either edit or the list.
TEST(SelectPanel, KeyEventsComeWithTheSubControlAsSender) {
  Form form;
  TSelectPanel& panel = *form.panel;
  panel.SetStyle(TSelectPanel::sp_UserChoice);
  ASSERT_TRUE(ShowActive(&form));
  std::vector<QObject*> downs, ups, presses;
  panel.OnKeyDown = [&](QObject* s, QKeyEvent*) { downs.push_back(s); };
  panel.OnKeyUp = [&](QObject* s, QKeyEvent*) { ups.push_back(s); };
  panel.OnKeyPress = [&](QObject* s, QString&) { presses.push_back(s); };
  struct Case {
    QWidget* control;
    bool range_page;
  };
  for (const Case& c : {Case{panel.TypeCheckBox(), false}, Case{panel.BeginEdit(), true},
                        Case{panel.EndEdit(), true}, Case{panel.ListView(), false}}) {
    // The page holding the control is shown before the control is focused: the range page for the
    // edits, the list page for the others.
    panel.SetUserChoice(c.range_page);
    c.control->setFocus();
    downs.clear();
    ups.clear();
    presses.clear();
    QTest::keyClick(c.control, Qt::Key_A);
    const std::vector<QObject*> expected{c.control};
    EXPECT_EQ(downs, expected) << c.control->metaObject()->className();
    EXPECT_EQ(ups, expected) << c.control->metaObject()->className();
    EXPECT_EQ(presses, expected) << c.control->metaObject()->className();
  }
}

TEST(SelectPanel, ItemSelectReportsRowAndState) {
  Form form;
  TSelectPanel& panel = *form.panel;
  panel.SetStyle(TSelectPanel::sp_Discrete);
  panel.SetItems({{"a"}, {"b"}});
  ASSERT_TRUE(ShowActive(&form));
  std::vector<std::pair<int, bool>> seen;
  QObject::connect(
      &panel, &TSelectPanel::OnItemSelect, &panel,
      [&](QObject*, QTreeWidgetItem*, int index, bool is_select) { seen.emplace_back(index, is_select); });
  // OnItemChanging refuses any change to row "b", so only row "a"'s selection reaches
  // OnItemSelect.
  panel.OnItemChanging = [&](QObject*, QTreeWidgetItem* item, TPellListView::TItemChange, bool& allow) {
    allow = item->text(0) != "b";
  };
  QTreeWidget* list = panel.ListView();
  QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                    list->visualItemRect(list->topLevelItem(0)).center());
  // OnItemSelect reports the row's index and true for a selection.
  EXPECT_EQ(seen, (std::vector<std::pair<int, bool>>{{0, true}}));
  QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                    list->visualItemRect(list->topLevelItem(1)).center());
  EXPECT_FALSE(list->topLevelItem(1)->isSelected());  // refused by OnItemChanging
}

TEST(SelectPanel, CaptionsFromTheWordLists) {
  TSelectPanel panel;
  panel.SetBeginWords({"从"});
  EXPECT_EQ(panel.BeginWords(), QStringList{"从"});
  EXPECT_EQ(panel.BeginLabel()->text(), "从");
  // Only the first two words are kept, and the first one becomes the label's caption.
  panel.SetBeginWords({"自", "起始", "多余"});
  EXPECT_EQ(panel.BeginWords(), (QStringList{"自", "起始"}));
  EXPECT_EQ(panel.BeginLabel()->text(), "自");
  // An empty list clears the words but leaves the label with its previous caption.
  panel.SetBeginWords({});
  EXPECT_TRUE(panel.BeginWords().isEmpty());
  EXPECT_EQ(panel.BeginLabel()->text(), "自");
  panel.SetHintWord("范围");
  EXPECT_EQ(panel.TypeCheckBox()->Caption(), "范围");
  // The check box is resized to the new hint word's width plus 24.
  EXPECT_EQ(panel.TypeCheckBox()->width(), QFontMetrics(panel.font()).horizontalAdvance("范围") + 24);
  // Hints are applied in order, the first to the check box and the second to the begin edit. The
  // end edit has no hint in the new list and keeps its previous one.
  panel.SetChildHints({"a", "b"});
  EXPECT_EQ(panel.TypeCheckBox()->toolTip(), "a");
  EXPECT_EQ(panel.BeginEdit()->toolTip(), "b");
  EXPECT_EQ(panel.EndEdit()->toolTip(), "区间选择-截止信息");
}

TEST(SelectPanel, Screenshots) {
  struct Look {
    const char* name;
    TSelectPanel::TSelectStyle style;
    bool vertical;
    bool user_choice;
  };
  for (Look l : {Look{"select_panel_range_horizontal", TSelectPanel::sp_Range, false, false},
                 Look{"select_panel_range_vertical", TSelectPanel::sp_Range, true, false},
                 Look{"select_panel_discrete", TSelectPanel::sp_Discrete, false, false},
                 Look{"select_panel_user_choice_list", TSelectPanel::sp_UserChoice, false, false},
                 Look{"select_panel_user_choice_range", TSelectPanel::sp_UserChoice, false, true}}) {
    QWidget form;
    form.setAutoFillBackground(true);
    auto* panel = new TSelectPanel(&form);
    panel->setTitle(QStringLiteral("传票日期"));
    panel->move(4, 4);
    panel->SetStyle(l.style);
    panel->SetUseVertical(l.vertical);
    panel->SetUserChoice(l.user_choice);
    panel->BeginEdit()->setText("20030101");
    panel->EndEdit()->setText("20031231");
    panel->SetItems({{"20030105"}, {"20030212"}, {"20030331"}});
    // Row 1 is selected so the list screenshots show a selection.
    panel->ListView()->topLevelItem(1)->setSelected(true);
    // The form is 8 pixels larger than the panel each way, giving a 4-pixel margin around it.
    form.resize(panel->width() + 8, panel->height() + 8);
    ASSERT_TRUE(ShowActive(&form));
    if (l.style == TSelectPanel::sp_UserChoice) {
      // The check box stands inside the frame, clear of its top line, and the
      // pages start below it.
      EXPECT_GE(panel->TypeCheckBox()->y(), panel->contentsRect().top()) << l.name;
      EXPECT_GE(panel->RangePanel()->y(), panel->TypeCheckBox()->geometry().bottom()) << l.name;
    }
    SaveScreenshot(&form, QString::fromUtf8(l.name));
  }
}

}  // namespace
}  // namespace qrv
