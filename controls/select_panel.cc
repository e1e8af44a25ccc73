/*
 * Implements a group-box panel for choosing values either as a begin/end range or as a list of
 * discrete rows, or, in sp_UserChoice style, lets a check box pick between the two. The
 * constructor builds and wires the sub-controls, and every style change, resize or font change
 * goes through Layout; in_layout_ stops the panel's own resizes from starting another layout.
 * Every list edit (delete, sort, duplicate removal) goes through RearrangeRows, which takes all
 * rows out, rearranges them, puts them back and restores the selection and current row; sorting_
 * stays set meanwhile so the rowsInserted hook does not queue a sort. When the focus leaves the
 * panel, DoExit passes both edit texts and the panel's settings to OrderRange and writes the
 * results back. An event filter on every sub-control re-emits their mouse, key and drag events as
 * the panel's own signals and callbacks.
 */
#include "controls/select_panel.h"

#include <QApplication>
#include <QCollator>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScopedValueRollback>
#include <QSet>
#include <QTreeWidgetItem>
#include <algorithm>
#include <vector>

#include "controls/lookup_request.h"
#include "platform/ascii_case.h"

namespace qrv {
namespace {

// The pages are frames without bevels, but the desktop's page still counts
// its bevel width (1) in the layout arithmetic.
constexpr int kPageBevelWidth = 1;

// The right edge as the layout arithmetic means it: left + width.
int RightOf(const QWidget* w) { return w->x() + w->width(); }
int BottomOf(const QWidget* w) { return w->y() + w->height(); }

// Caption entry `index` of a word list; with fewer entries the last one,
// with none the label keeps what it shows.
void ShowWord(QLabel* label, const QStringList& words, int index) {
  // With an empty list the label keeps its text. QStringList::value falls back to the last entry
  // when the index is out of range, so index 1 of a one-entry list shows that single entry.
  if (words.isEmpty()) return;
  label->setText(words.value(index, words.last()));
}

// An auto-sized label: as wide and high as its text.
void AutoSize(QLabel* label) {
  QFontMetrics fm(label->font());
  label->resize(fm.horizontalAdvance(label->text()), fm.height());
}

}  // namespace

TSelectPanel::TSelectPanel(QWidget* parent, QWidget* owner, bool design_mode)
    : QGroupBox(parent), owner_(owner), design_mode_(design_mode) {
  // Case-insensitive collation; CompareRows also case-folds both texts, so case never decides the
  // order.
  collator_.setCaseSensitivity(Qt::CaseInsensitive);
  {
    // in_layout_ stays true for the whole block, so a resizeEvent here cannot call Relayout before
    // the sub-controls exist and have their captions; the rollback resets it when the block ends.
    const QScopedValueRollback<bool> laying_out(in_layout_, true);
    resize(353, 45);
    // Entry 0 is shown by the horizontal arrangement and entry 1 by the vertical one (see ShowWord
    // in ArrangeHorizontal and ArrangeVertical).
    begin_words_ = {QStringLiteral("起"), QStringLiteral("起")};
    final_words_ = {QStringLiteral("止"), QStringLiteral("止")};
    hint_word_ = QStringLiteral("区间选择");
    // The order must match the controls array in ApplyHints: check box, begin edit, begin lookup,
    // end edit, end lookup, list, list lookup, delete, clear.
    child_hints_ = {QStringLiteral("用户自定输入方式"),      QStringLiteral("区间选择-起始信息"),
                    QStringLiteral("区间选择-起始信息开窗"), QStringLiteral("区间选择-截止信息"),
                    QStringLiteral("区间选择-截止信息开窗"), QStringLiteral("多选-己选择的信息"),
                    QStringLiteral("多选-信息开窗"),         QStringLiteral("多选-删除一笔信息"),
                    QStringLiteral("多选-删除己选信息")};
    CreateSubControls(design_mode);
    ApplyHints();
    // FocusChanged watches every focus move in the application to find the moment the focus leaves
    // the panel; the destructor removes this connection.
    connect(qApp, &QApplication::focusChanged, this, &TSelectPanel::FocusChanged);
  }
  // In design mode no page is hidden; Layout's stacking alone decides which page is on top.
  if (!design_mode_) ApplyVisibility(style_);
  Relayout();
}

TSelectPanel::~TSelectPanel() {
  // The children go with the panel; stop reacting to their last events.
  // The children (list model and selection model included) are deleted after
  // this body, when the panel's members are gone already.
  disconnect(qApp, nullptr, this, nullptr);
  for (QObject* child : findChildren<QObject*>()) {
    child->removeEventFilter(this);
    QObject::disconnect(child, nullptr, this, nullptr);
  }
  // The list's callback captures this; clearing it keeps an item change during teardown from
  // reaching the panel.
  list_view_->OnItemChanging = nullptr;
}

void TSelectPanel::CreateSubControls(bool design_mode) {
  type_check_box_ = new TPellCheckBox(this);
  type_check_box_->move(16, 17);
  type_check_box_->SetCaption(hint_word_);
  // Checked in design mode and unchecked otherwise; for sp_UserChoice, InRangeMode reads this
  // state.
  type_check_box_->SetChecked(design_mode);
  connect(type_check_box_, &TBitCheckBox::OnClick, this, &TSelectPanel::TypeCheckBoxClicked);

  range_panel_ = new QFrame(this);
  range_panel_->setFrameShape(QFrame::NoFrame);

  begin_label_ = new QLabel(begin_words_.value(1), range_panel_);
  begin_label_->setMargin(0);
  AutoSize(begin_label_);
  begin_edit_ = new TPellMaskEdit(range_panel_);
  // The begin edit's height (24) is used by both arrangements for vertical placement, and the end
  // edit copies it, so both rows stay the same height.
  begin_edit_->resize(begin_edit_->width(), 24);
  begin_f2_ = new TF2Button(range_panel_, owner_, design_mode);
  begin_f2_->SetAutoAlign(true);
  begin_f2_->SetNumGlyphs(1);
  begin_f2_->resize(23, 23);

  end_label_ = new QLabel(final_words_.value(1), range_panel_);
  end_label_->setMargin(0);
  AutoSize(end_label_);
  end_edit_ = new TPellMaskEdit(range_panel_);
  end_edit_->resize(end_edit_->width(), begin_edit_->height());
  end_f2_ = new TF2Button(range_panel_, owner_, design_mode);
  end_f2_->SetAutoAlign(true);
  end_f2_->SetNumGlyphs(1);
  end_f2_->resize(23, 23);

  list_panel_ = new QFrame(this);
  list_panel_->setFrameShape(QFrame::NoFrame);
  list_f2_ = new TF2Button(list_panel_, owner_, design_mode);
  list_f2_->SetAutoAlign(false);
  list_f2_->SetNumGlyphs(1);
  list_f2_->resize(23, 23);
  delete_button_ = new TGSpeedButton(list_panel_);
  delete_button_->SetGlyphIndex(47);
  delete_button_->SetNumGlyphs(1);
  delete_button_->resize(23, 23);
  clear_button_ = new TGSpeedButton(list_panel_);
  clear_button_->SetGlyphIndex(4);
  clear_button_->SetNumGlyphs(2);
  clear_button_->resize(23, 23);

  list_view_ = new TPellListView(list_panel_);
  list_view_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  list_view_->setSelectionBehavior(QAbstractItemView::SelectRows);
  list_view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list_view_->setHeaderHidden(true);
  // Qt's own sorting stays off; the panel orders rows itself (SortRows, AddItem, SetItems) with
  // its tie-breaking comparison.
  list_view_->setSortingEnabled(false);
  list_view_->viewport()->setCursor(Qt::PointingHandCursor);
  // Sections stay clickable so that sectionClicked reaches HeaderClicked whenever
  // SetShowColumnHeader shows the header.
  list_view_->header()->setSectionsClickable(true);
  list_view_->setHeaderLabels({QStringLiteral("Data")});
  list_view_->resize(list_view_->width(), list_panel_->height());
  // Keeps the inactive highlight equal to the active one, so the selection stays visible without
  // the focus.
  SetHideSelection(false);

  for (TF2Button* button : {begin_f2_, end_f2_, list_f2_}) button->setAutoRaise(true);
  // Each lookup button passes its own target control, which LookupClicked focuses and names in the
  // request.
  connect(begin_f2_, &TGSpeedButton::OnClick, this, [this] { LookupClicked(begin_edit_); });
  connect(end_f2_, &TGSpeedButton::OnClick, this, [this] { LookupClicked(end_edit_); });
  connect(list_f2_, &TGSpeedButton::OnClick, this, [this] { LookupClicked(list_view_); });
  connect(delete_button_, &TGSpeedButton::OnClick, this, &TSelectPanel::DeleteClicked);
  connect(clear_button_, &TGSpeedButton::OnClick, this, &TSelectPanel::ClearClicked);

  connect(list_view_->header(), &QHeaderView::sectionClicked, this, &TSelectPanel::HeaderClicked);
  connect(list_view_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          [this](const QItemSelection& selected, const QItemSelection& deselected) {
            auto report = [this](const QItemSelection& selection, bool is_select) {
              for (const QModelIndex& index : selection.indexes()) {
                // indexes() holds one entry per column of each row; keeping column 0 reports each
                // row once. Deselections are reported first, so a handler sees rows leave before
                // new rows enter.
                if (index.column() != 0) continue;
                QTreeWidgetItem* item = list_view_->topLevelItem(index.row());
                emit OnItemChange(list_view_, item, TPellListView::ctState);
                emit OnItemSelect(list_view_, item, index.row(), is_select);
              }
            };
            report(deselected, false);
            report(selected, true);
          });
  connect(list_view_, &QTreeWidget::itemChanged, this,
          [this](QTreeWidgetItem* item, int) { emit OnItemChange(list_view_, item, TPellListView::ctText); });
  // allow is passed by reference, so the panel's handler can veto the change; without a handler
  // allow keeps the list view's value.
  list_view_->OnItemChanging = [this](QTreeWidgetItem* item, TPellListView::TItemChange change, bool& allow) {
    if (OnItemChanging) OnItemChanging(list_view_, item, change, allow);
  };
  // Rows inserted directly into the list are put in order once control
  // returns to the event loop, while the list is kept sorted.
  connect(list_view_->model(), &QAbstractItemModel::rowsInserted, this, [this] {
    // RearrangeRows, AddItem and SetItems set sorting_ around their own insertions, so only
    // outside insertions queue a sort. The queued call runs after the model's rowsInserted
    // notification has finished, not inside it.
    if (sort_list_box_ && !sorting_)
      QMetaObject::invokeMethod(
          this, [this] { SortRows(); }, Qt::QueuedConnection);
  });

  // The panel filters its own events too, so they are presented alongside its children's. The
  // list's viewport is in the list because a tree view's mouse events go to the viewport.
  installEventFilter(this);
  for (QWidget* w :
       std::initializer_list<QWidget*>{type_check_box_, range_panel_, begin_label_, begin_edit_, begin_f2_,
                                       end_label_, end_edit_, end_f2_, list_panel_, list_f2_, delete_button_,
                                       clear_button_, list_view_, list_view_->viewport()}) {
    WireSubControl(w);
  }
}

void TSelectPanel::WireSubControl(QWidget* control) {
  control->installEventFilter(this);
  // Tracking makes MouseMove arrive without a pressed button, so OnMouseMove follows every move.
  control->setMouseTracking(true);
}

// ---- styles, visibility, size ----

bool TSelectPanel::InRangeMode() const {
  // For sp_UserChoice this reads the check box directly, not the user_choice_ copy.
  return style_ == sp_Range || (style_ == sp_UserChoice && type_check_box_->Checked());
}

void TSelectPanel::ApplyVisibility(TSelectStyle style) {
  type_check_box_->setVisible(style == sp_UserChoice);
  // isHidden rather than isVisible: after setVisible(true) above the box counts as shown even
  // while the panel itself is not on screen yet.
  bool range = style == sp_Range || (!type_check_box_->isHidden() && type_check_box_->Checked());
  range_panel_->setVisible(range);
  list_panel_->setVisible(!range);
}

void TSelectPanel::SwapSize() {
  // Exchanges the current size with the stored one, so moving between layouts brings each layout
  // back to its last size. in_layout_ keeps resizeEvent from laying out in between; the callers
  // lay out afterwards.
  int w = width(), h = height();
  {
    const QScopedValueRollback<bool> laying_out(in_layout_, true);
    resize(other_width_, other_height_);
  }
  other_width_ = w;
  other_height_ = h;
}

void TSelectPanel::SetStyle(TSelectStyle style) {
  bool accept = true;
  // The handler gets the old and the new style and can refuse the change; in design mode it is not
  // asked.
  if (!design_mode_ && OnStyleChanging) OnStyleChanging(this, style_, style, accept);
  if (!accept) return;
  if (!design_mode_) ApplyVisibility(style);
  // Sizes are exchanged only when entering or leaving sp_Range while the range is horizontal, and
  // never while loading_. For example sp_Discrete to sp_Range swaps, but sp_Discrete to
  // sp_UserChoice does not.
  if (style != style_ && (style == sp_Range || style_ == sp_Range) && !use_vertical_ && !loading_) SwapSize();
  // Layout and the signal run before style_ changes, so OnStyleChange receives the old style as
  // style_ and the new one as the argument.
  Layout(style);
  if (!design_mode_) emit OnStyleChange(this, style_, style);
  style_ = style;
}

void TSelectPanel::SetUseVertical(bool value) {
  // Only a range panel switches orientation; a call with any other style, or with the same value,
  // changes nothing.
  if (style_ != sp_Range || value == use_vertical_) return;
  use_vertical_ = value;
  if (!loading_) SwapSize();
  Relayout();
}

void TSelectPanel::TypeCheckBoxClicked() {
  if (style_ != sp_UserChoice) return;
  UserChoiceSteps();
}

void TSelectPanel::SetUserChoice(bool value) {
  if (style_ != sp_UserChoice) return;
  type_check_box_->SetChecked(value);
  UserChoiceSteps();
}

void TSelectPanel::UserChoiceSteps() {
  // user_choice_ decides which page Layout puts in front for sp_UserChoice.
  user_choice_ = type_check_box_->Checked();
  Layout(sp_UserChoice);
  if (!design_mode_) ApplyVisibility(style_);
  if (!design_mode_) emit OnTypeClick(this);
}

// ---- layout ----

void TSelectPanel::resizeEvent(QResizeEvent* event) {
  QGroupBox::resizeEvent(event);
  // Resizes made by SwapSize and the constructor come with in_layout_ set and are skipped here.
  if (!in_layout_) Relayout();
}

void TSelectPanel::changeEvent(QEvent* event) {
  QGroupBox::changeEvent(event);
  // A new font changes the caption height and the label widths that the layout arithmetic uses.
  if (event->type() == QEvent::FontChange && !in_layout_) Relayout();
}

void TSelectPanel::Relayout() { Layout(style_); }

void TSelectPanel::FitTypeCheckBox() {
  QFontMetrics fm(type_check_box_->font());
  // The width is the caption's text width plus 24 pixels, and the height is one line plus 2
  // pixels.
  type_check_box_->resize(fm.horizontalAdvance(type_check_box_->Caption()) + 24, fm.height() + 2);
}

// Both pages get the same bounds; the back page is lowered and the front one raised, so the front
// page covers the other wherever both stay visible (in design mode).
void TSelectPanel::SetPageBounds(QWidget* front, QWidget* back, int left, int top, int width, int height) {
  front->setGeometry(left, top, width, height);
  back->setGeometry(left, top, width, height);
  back->lower();
  front->raise();
}

void TSelectPanel::Layout(TSelectStyle style) {
  const QScopedValueRollback<bool> laying_out(in_layout_, true);
  FitTypeCheckBox();
  int caption_height = QFontMetrics(font()).height();
  switch (style) {
    case sp_Range:
    case sp_Discrete: {
      type_check_box_->hide();
      int left = 2;
      // Pages start 3 pixels below the caption line. Example: caption 17 and panel 353×45 give top
      // 20, height 45−20−1−2 = 22 and width 353−2−1−2 = 348.
      int top = caption_height + 3;
      int height = this->height() - top - kPageBevelWidth - 2;
      int width = this->width() - left - kPageBevelWidth - 2;
      if (style == sp_Range) {
        SetPageBounds(range_panel_, list_panel_, left, top, width, height);
        if (use_vertical_) {
          ArrangeVertical(range_panel_);
        } else {
          ArrangeHorizontal(range_panel_);
        }
      } else {
        SetPageBounds(list_panel_, range_panel_, left, top, width, height);
        ArrangeList(list_panel_);
      }
      break;
    }
    case sp_UserChoice: {
      type_check_box_->show();
      type_check_box_->raise();
      // Under the title and inside the frame: where the style draws the title
      // above the frame's top line, the line would otherwise cross the box.
      type_check_box_->move(16, std::max(caption_height + 1, contentsRect().top()));
      int left = 2;
      // The pages start 2 pixels below the check box's text line.
      int top = type_check_box_->y() + QFontMetrics(type_check_box_->font()).height() + 2;
      int height = this->height() - top - 2;
      int width = this->width() - left - 2;
      if (user_choice_) {
        SetPageBounds(range_panel_, list_panel_, left, top, width, height);
      } else {
        SetPageBounds(list_panel_, range_panel_, left, top, width, height);
      }
      type_check_box_->raise();
      // In this style the range page is always arranged vertically, and both pages are arranged
      // whichever one is in front.
      ArrangeVertical(range_panel_);
      ArrangeList(list_panel_);
      break;
    }
  }
}

void TSelectPanel::ArrangeHorizontal(QWidget* page) {
  ShowWord(begin_label_, begin_words_, 0);
  ShowWord(end_label_, final_words_, 0);
  AutoSize(begin_label_);
  AutoSize(end_label_);
  int pw = page->width();
  int ph = page->height();
  // Centres the edits vertically; the result can be negative: a page 22 high with edits 24 high
  // gives top −1.
  int top = (ph - begin_edit_->height()) / 2;
  begin_label_->move(2, top);
  int edit_left = RightOf(begin_label_) + 1;
  int edit_width;
  if (can_open_win_) {
    // Both edits share what remains after the begin label, end label, two lookup buttons and the
    // 2-pixel gaps, halved, minus 1. Example: page 348, labels 16, buttons 23:
    // 348−2−16−2−23−2−16−2−23−2 = 260, /2 = 130, −1 = 129.
    edit_width = ((pw - begin_label_->x() - begin_label_->width() - 2 - begin_f2_->width() - 2 -
                   end_label_->width() - 2 - end_f2_->width() - 2) /
                  2) -
                 1;
    begin_edit_->setGeometry(edit_left, top, edit_width, begin_edit_->height());
    begin_f2_->move(RightOf(begin_edit_) + 2, top);
    end_label_->move(RightOf(begin_f2_) + 2, top);
  } else {
    edit_width = ((pw - begin_label_->x() - begin_label_->width() - 2 - end_label_->width() - 2) / 2) - 1;
    begin_edit_->setGeometry(edit_left, top, edit_width, begin_edit_->height());
    // Without lookup buttons the end label sits 4 pixels after the begin edit. end_f2_ is still
    // placed below; SetCanOpenWin has already hidden it.
    end_label_->move(RightOf(begin_edit_) + 4, top);
  }
  // The end edit always takes the begin edit's width, so both columns match.
  end_edit_->setGeometry(RightOf(end_label_) + 2, top, begin_edit_->width(), end_edit_->height());
  end_f2_->move(RightOf(end_edit_) + 2, top);
}

void TSelectPanel::ArrangeVertical(QWidget* page) {
  ShowWord(begin_label_, begin_words_, 1);
  ShowWord(end_label_, final_words_, 1);
  AutoSize(begin_label_);
  AutoSize(end_label_);
  int pw = page->width();
  int ph = page->height();
  // The space left by the two edits is split into three equal gaps. Example: page 80 high with
  // edits 24 high gives a = (80−48)/3 = 10.
  int a = (ph - begin_edit_->height() - end_edit_->height()) / 3;
  begin_label_->move(2, a);
  int edit_left = RightOf(begin_label_) + 2;
  int edit_width = can_open_win_ ? pw - begin_label_->x() - begin_label_->width() - begin_f2_->width() - 4
                                 : pw - begin_label_->x() - begin_label_->width() - 2;
  begin_edit_->setGeometry(edit_left, a, edit_width, begin_edit_->height());
  begin_f2_->move(RightOf(begin_edit_) + 1, a);
  // The second row starts at a + the first row's top + edit height, e.g. 10 + 10 + 24 = 44,
  // leaving the second gap between the rows.
  end_label_->move(2, a + begin_label_->y() + begin_edit_->height());
  end_edit_->setGeometry(begin_edit_->x(), end_label_->y(), begin_edit_->width(), end_edit_->height());
  end_f2_->move(begin_f2_->x(), end_edit_->y());
}

void TSelectPanel::ArrangeList(QWidget* page) {
  int pw = page->width();
  int ph = page->height();
  // The list keeps its x and the full page height, and its width leaves 3 pixels plus one button
  // width for the button column on its right.
  list_view_->setGeometry(list_view_->x(), 0, pw - list_view_->x() - list_f2_->width() - 3, ph);
  list_f2_->move(list_view_->width() + 2, 0);
  // Delete and clear stack directly under the lookup button, each starting at the bottom edge of
  // the one above.
  delete_button_->move(list_f2_->x(), BottomOf(list_f2_));
  clear_button_->move(delete_button_->x(), BottomOf(delete_button_));
}

// ---- captions and hints ----

void TSelectPanel::ApplyCaption(QLabel* label, const QStringList& words) {
  if (words.isEmpty()) return;
  // A single word is used for every style; with two, sp_UserChoice shows the second. The following
  // Relayout then sets the label again through ShowWord.
  if (words.size() == 1) {
    label->setText(words[0]);
  } else {
    label->setText(style_ == sp_UserChoice ? words[1] : words[0]);
  }
}

void TSelectPanel::SetBeginWords(const QStringList& words) {
  // Only the first two entries are kept; the rest are dropped.
  begin_words_ = words.mid(0, 2);
  ApplyCaption(begin_label_, begin_words_);
  Relayout();
}

void TSelectPanel::SetFinalWords(const QStringList& words) {
  final_words_ = words.mid(0, 2);
  ApplyCaption(end_label_, final_words_);
  Relayout();
}

void TSelectPanel::SetHintWord(const QString& word) {
  type_check_box_->SetCaption(word);
  FitTypeCheckBox();
  hint_word_ = word;
}

void TSelectPanel::SetChildHints(const QStringList& hints) {
  child_hints_ = hints;
  ApplyHints();
}

void TSelectPanel::ApplyHints() {
  QWidget* controls[] = {type_check_box_, begin_edit_, begin_f2_,      end_edit_,    end_f2_,
                         list_view_,      list_f2_,    delete_button_, clear_button_};
  // The loop stops at the shorter of the two: extra hints are ignored, and controls without a hint
  // keep their current tooltip.
  for (int i = 0; i < static_cast<int>(std::size(controls)) && i < child_hints_.size(); ++i) {
    controls[i]->setToolTip(child_hints_[i]);
  }
}

// ---- look-up buttons ----

void TSelectPanel::LookupClicked(QWidget* control) {
  // In design mode the lookup buttons do nothing.
  if (design_mode_) return;
  control->setFocus(Qt::OtherFocusReason);
  // The target gets the focus first; the request goes to owner_, or to the panel's window when
  // owner_ is null.
  SendLookupRequest(owner_ ? owner_.data() : window(), control);
  emit OnOpenWinClick(this, control);
}

void TSelectPanel::SetCanOpenWin(bool value) {
  if (value == can_open_win_) return;
  can_open_win_ = value;
  // Showing or hiding the buttons changes the edit and list widths, hence the relayout.
  for (TF2Button* button : {begin_f2_, end_f2_, list_f2_}) button->setVisible(value);
  Relayout();
}

void TSelectPanel::SetGlyphIndex(int n) {
  if (n == glyph_index_) return;
  try {
    begin_f2_->SetGlyphIndex(n);
    // The other two buttons copy the index the begin button ended with, so all three match even if
    // that button keeps a value other than n.
    end_f2_->SetGlyphIndex(begin_f2_->GlyphIndex());
    list_f2_->SetGlyphIndex(begin_f2_->GlyphIndex());
    glyph_index_ = n;
  } catch (...) {
    for (TF2Button* button : {begin_f2_, end_f2_, list_f2_}) button->SetGlyphIndex(0);
  }
}

// ---- list editing ----

void TSelectPanel::DeleteClicked() {
  bool accept = true;
  // The handler can cancel the deletion; in design mode it is not asked.
  if (!design_mode_ && OnDeleteClick) OnDeleteClick(delete_button_, accept);
  if (!accept || list_view_->selectedItems().isEmpty()) return;
  // Every selected row goes; the others keep their order.
  RearrangeRows([](const QList<QTreeWidgetItem*>& rows, const QList<QTreeWidgetItem*>& selected_rows) {
    const QSet<QTreeWidgetItem*> selected(selected_rows.begin(), selected_rows.end());
    QList<QTreeWidgetItem*> kept;
    for (QTreeWidgetItem* item : rows) {
      if (selected.contains(item)) {
        // RearrangeRows has already taken the items out of the view, so deleting one only frees
        // it.
        delete item;
      } else {
        kept.append(item);
      }
    }
    return kept;
  });
}

void TSelectPanel::ClearClicked() {
  // clear() deletes every row, so nothing is left to sort or check for duplicates; OnClearClick
  // fires only outside design mode.
  list_view_->clear();
  list_view_->setFocus(Qt::OtherFocusReason);
  if (!design_mode_) emit OnClearClick(clear_button_);
}

void TSelectPanel::SetSortListBox(bool value) {
  sort_list_box_ = value;
  // Switching sorting on orders the rows at once; switching it off leaves the current order.
  if (value) SortRows();
}

void TSelectPanel::HeaderClicked(int column) {
  // Clicking the same column again flips the direction; clicking another column starts ascending.
  if (column == sort_column_) {
    sort_ascending_ = !sort_ascending_;
  } else {
    sort_column_ = column;
    sort_ascending_ = true;
  }
  SortRows();
}

int TSelectPanel::CompareRows(const QTreeWidgetItem* a, const QTreeWidgetItem* b) const {
  // Ties go on to column 0 and then column 1, skipping columns already compared. Sort column 1
  // gives {1,0,1}, so column 1 is compared only once; sort column 0 compares 0 and then 1; sort
  // column 2 compares 2, 0, 1. A column the item lacks reads as empty text.
  int order[3] = {sort_column_, 0, 1};
  int result = 0;
  for (int i = 0; i < 3 && result == 0; ++i) {
    if (i > 0 && order[i] == sort_column_) continue;
    if (i == 2 && order[2] == order[1]) continue;
    // Case folded first: not every collation backend honours the case setting.
    result = collator_.compare(a->text(order[i]).toCaseFolded(), b->text(order[i]).toCaseFolded());
  }
  // Reduced to −1, 0 or 1, so negating it for descending order cannot overflow.
  result = (result > 0) - (result < 0);
  return sort_ascending_ ? result : -result;
}

bool TSelectPanel::RowBefore(const QTreeWidgetItem* a, const QTreeWidgetItem* b) const {
  return CompareRows(a, b) < 0;
}

void TSelectPanel::SortRows() {
  RearrangeRows([this](QList<QTreeWidgetItem*> rows, const QList<QTreeWidgetItem*>&) {
    // A stable sort keeps rows that compare equal in their current relative order.
    std::stable_sort(rows.begin(), rows.end(),
                     [this](const QTreeWidgetItem* a, const QTreeWidgetItem* b) { return RowBefore(a, b); });
    return rows;
  });
}

void TSelectPanel::RearrangeRows(const RowArrangement& arrange) {
  // sorting_ blocks the queued sort from the rowsInserted hook while the rows are put back.
  const QScopedValueRollback<bool> sorting(sorting_, true);
  QTreeWidgetItem* const current = list_view_->currentItem();
  const QList<QTreeWidgetItem*> selected = list_view_->selectedItems();
  // takeChildren removes all top-level rows. The arrangement receives them together with the
  // earlier selection and returns the rows to put back; it must delete every row it leaves out.
  const QList<QTreeWidgetItem*> rows = arrange(list_view_->invisibleRootItem()->takeChildren(), selected);
  list_view_->addTopLevelItems(rows);
  // Only rows that came back get their selection and current state restored; pointers to deleted
  // rows are used only as lookup keys.
  const QSet<QTreeWidgetItem*> present(rows.begin(), rows.end());
  for (QTreeWidgetItem* item : selected) {
    if (present.contains(item)) item->setSelected(true);
  }
  // NoUpdate makes the row current without changing the selection restored above.
  if (present.contains(current)) list_view_->setCurrentItem(current, 0, QItemSelectionModel::NoUpdate);
}

QTreeWidgetItem* TSelectPanel::AddItem(const QStringList& row) {
  auto* item = new QTreeWidgetItem(row);
  int at = list_view_->topLevelItemCount();
  if (sort_list_box_) {
    // After the rows that sort before it or equal to it: a binary search.
    int low = 0;
    // An upper-bound search: with rows a, b, b, c a new b lands at index 3, after both existing
    // b's, just where a stable sort would put it.
    while (low < at) {
      const int middle = low + (at - low) / 2;
      if (RowBefore(item, list_view_->topLevelItem(middle))) {
        at = middle;
      } else {
        low = middle + 1;
      }
    }
  }
  // Keeps the rowsInserted hook from queueing a sort for this insertion, which is already in
  // place.
  const QScopedValueRollback<bool> sorting(sorting_, true);
  list_view_->insertTopLevelItem(at, item);
  return item;
}

void TSelectPanel::SetCheckDuplicate(TCheckDuplicate value) {
  // Any duplicate check turns sorting on, because RemoveDuplicates only compares adjacent rows.
  if (value != cd_None) SetSortListBox(true);
  check_duplicate_ = value;
  // Duplicates are removed only in list mode; in range mode the rows wait until the next call.
  if (!InRangeMode()) RemoveDuplicates();
}

// Deletes every row whose caption equals that of the row before it (as the
// rows stand before any is deleted), in one pass over the list.
void TSelectPanel::RemoveDuplicates() {
  if (check_duplicate_ == cd_None) return;
  const int count = list_view_->topLevelItemCount();
  auto key = [this](const QTreeWidgetItem* item) {
    const QString caption = item->text(0);
    // Upper case as the system has it: ASCII letters only.
    return check_duplicate_ == cd_CaseInsensitive ? QString::fromStdString(UpperAscii(caption.toStdString()))
                                                  : caption;
  };
  std::vector<bool> duplicate(static_cast<size_t>(count), false);
  bool any = false;
  QString previous;
  for (int i = 0; i < count; ++i) {
    QString current = key(list_view_->topLevelItem(i));
    // Each key is compared with the previous row's key even when that row is itself a duplicate,
    // so "x", "x", "x" loses the last two rows.
    duplicate[static_cast<size_t>(i)] = i > 0 && current == previous;
    any = any || duplicate[static_cast<size_t>(i)];
    previous = std::move(current);
  }
  if (!any) return;
  // Index i in duplicate matches rows[i] because takeChildren returns the rows in the order
  // scanned above.
  RearrangeRows([&duplicate](const QList<QTreeWidgetItem*>& rows, const QList<QTreeWidgetItem*>&) {
    QList<QTreeWidgetItem*> kept;
    kept.reserve(rows.size());
    for (qsizetype i = 0; i < rows.size(); ++i) {
      if (duplicate[static_cast<size_t>(i)]) {
        delete rows[i];
      } else {
        kept.append(rows[i]);
      }
    }
    return kept;
  });
}

QList<QStringList> TSelectPanel::Items() const {
  QList<QStringList> rows;
  for (int i = 0; i < list_view_->topLevelItemCount(); ++i) {
    QTreeWidgetItem* item = list_view_->topLevelItem(i);
    QStringList row;
    // Each row gets as many texts as its own item has columns, so rows can differ in length.
    for (int c = 0; c < item->columnCount(); ++c) row.append(item->text(c));
    rows.append(row);
  }
  return rows;
}

void TSelectPanel::SetItems(const QList<QStringList>& rows) {
  // clear() deletes the old rows; the new rows get no duplicate check here.
  list_view_->clear();
  QList<QTreeWidgetItem*> items;
  items.reserve(rows.size());
  for (const QStringList& row : rows) items.append(new QTreeWidgetItem(row));
  // As many AddItem calls would place them: sorted, equal rows in their order.
  if (sort_list_box_) {
    // A stable sort gives the same order as adding the rows one by one with AddItem.
    std::stable_sort(items.begin(), items.end(),
                     [this](const QTreeWidgetItem* a, const QTreeWidgetItem* b) { return RowBefore(a, b); });
  }
  const QScopedValueRollback<bool> sorting(sorting_, true);
  list_view_->addTopLevelItems(items);
}

QStringList TSelectPanel::ColumnCaptions() const {
  QStringList captions;
  for (const TListColumn& column : Columns()) captions.append(column.caption);
  return captions;
}

void TSelectPanel::SetColumnCaptions(const QStringList& captions) {
  QList<TListColumn> columns;
  // Width −1 makes SetColumns fit each column to its contents.
  for (const QString& caption : captions) columns.append({caption, -1});
  SetColumns(columns);
}

QList<TListColumn> TSelectPanel::Columns() const {
  QList<TListColumn> columns;
  QTreeWidgetItem* header = list_view_->headerItem();
  for (int c = 0; c < list_view_->columnCount(); ++c)
    columns.append({header->text(c), list_view_->columnWidth(c)});
  return columns;
}

void TSelectPanel::SetColumns(const QList<TListColumn>& columns) {
  list_view_->setColumnCount(static_cast<int>(columns.size()));
  QStringList captions;
  for (const TListColumn& column : columns) captions.append(column.caption);
  list_view_->setHeaderLabels(captions);
  for (int c = 0; c < columns.size(); ++c) {
    // A negative width fits the column to its contents; any other width is applied as given.
    if (columns[c].width < 0) {
      list_view_->resizeColumnToContents(c);
    } else {
      list_view_->setColumnWidth(c, columns[c].width);
    }
  }
}

bool TSelectPanel::ShowColumnHeader() const { return !list_view_->isHeaderHidden(); }

void TSelectPanel::SetShowColumnHeader(bool value) { list_view_->setHeaderHidden(!value); }

// The selection stays visible without the focus unless HideSelection.
void TSelectPanel::SetHideSelection(bool value) {
  hide_selection_ = value;
  QPalette palette = list_view_->palette();
  // Only the inactive group changes: hiding paints the selection in the base and text colours,
  // showing copies the active highlight colours.
  palette.setColor(QPalette::Inactive, QPalette::Highlight,
                   value ? palette.color(QPalette::Active, QPalette::Base)
                         : palette.color(QPalette::Active, QPalette::Highlight));
  palette.setColor(QPalette::Inactive, QPalette::HighlightedText,
                   value ? palette.color(QPalette::Active, QPalette::Text)
                         : palette.color(QPalette::Active, QPalette::HighlightedText));
  list_view_->setPalette(palette);
}

// ---- mask, exit, enabled, focus ----

void TSelectPanel::SetEditMask(const QString& mask) {
  edit_mask_ = mask;
  // Both edits are cleared or refilled with SuppressChange held true. The begin edit is emptied
  // before the new mask is applied, so its text afterwards is what an empty edit shows under that
  // mask.
  QString saved = begin_edit_->text();
  QString saved_end = end_edit_->text();
  const QScopedValueRollback<bool> quiet_begin(begin_edit_->SuppressChange, true);
  const QScopedValueRollback<bool> quiet_end(end_edit_->SuppressChange, true);
  begin_edit_->clear();
  begin_edit_->SetEditMask(mask);
  end_edit_->SetEditMask(mask);
  end_edit_->setText(saved_end);
  // OrderRange uses blank_text_ to exempt a range whose edit shows only the mask.
  blank_text_ = begin_edit_->text();
  begin_edit_->setText(saved);
}

void TSelectPanel::FocusChanged(QWidget* old_focus, QWidget* new_focus) {
  // Inside means the panel itself or any of its descendants.
  auto inside = [this](QWidget* w) { return w != nullptr && (w == this || isAncestorOf(w)); };
  // A window that merely loses activation (no new focus widget) is no exit.
  if (inside(old_focus) && new_focus != nullptr && !inside(new_focus)) DoExit();
}

void TSelectPanel::DoExit() {
  RangeOrderSettings settings;
  // The begin edit's mask decides trimming: a leading "!" keeps the blanks.
  settings.mask = begin_edit_->EditMask().toStdString();
  // The panel's enumerations have the range ordering's values.
  settings.value_type = static_cast<qrv::TValueType>(value_type_);
  settings.auto_change_date_site = auto_change_date_site_;
  settings.date_type = static_cast<qrv::TDateType>(date_type_);
  settings.date_sign = date_sign_.toStdString();
  settings.blank_text = blank_text_.toStdString();
  settings.use_discard = use_discard_;
  settings.discard = discard_.toStdString();
  std::string begin = begin_edit_->text().toStdString();
  std::string end = end_edit_->text().toStdString();
  // Both texts are written back even when they are not exchanged, so the trimming always takes
  // effect before OnExit.
  OrderRange(begin, end, settings);
  begin_edit_->setText(QString::fromStdString(begin));
  end_edit_->setText(QString::fromStdString(end));
  emit OnExit(this);
}

void TSelectPanel::SetEnabled(bool value) {
  setEnabled(value);
  children_enabled_ = value;
  // Each child is enabled or disabled explicitly as well, not only through the panel.
  for (QWidget* child : findChildren<QWidget*>()) child->setEnabled(value);
}

void TSelectPanel::SetFocus() {
  setFocus(Qt::OtherFocusReason);
  // In list mode the focus goes on to the list view; in range mode the panel keeps it.
  if (!InRangeMode()) list_view_->setFocus(Qt::OtherFocusReason);
}

// ---- sub-control events presented as the panel's ----

// For mouse and click events: the list view and the edits are their own
// Sender; every other sub-control (and the panel) is presented as the panel.
QObject* TSelectPanel::EventSender(QObject* watched) const {
  // Events on the viewport are presented as coming from the list view itself.
  if (watched == list_view_->viewport()) return list_view_;
  if (qobject_cast<TPellListView*>(watched) != nullptr || qobject_cast<TPellMaskEdit*>(watched) != nullptr) {
    return watched;
  }
  return const_cast<TSelectPanel*>(this);
}

QPoint TSelectPanel::PanelPoint(QObject* sender, QWidget* source, QPoint pos) const {
  // Points are mapped into panel coordinates only for controls presented as the panel. Example: a
  // label at (10,5) on a page at (2,20) turns (3,4) into (15,29).
  if (sender != this || source == this) return pos;
  return source->mapTo(const_cast<TSelectPanel*>(this), pos);
}

bool TSelectPanel::eventFilter(QObject* watched, QEvent* event) {
  auto* source = qobject_cast<QWidget*>(watched);
  // Objects that are not widgets pass straight to the base filter.
  if (source == nullptr) return QGroupBox::eventFilter(watched, event);
  bool is_button = qobject_cast<TGSpeedButton*>(watched) != nullptr;
  // Clicks come from the pages, labels, edits and the list (and the panel itself).
  bool clickable = !is_button && watched != type_check_box_;
  bool keyed =
      watched == type_check_box_ || watched == begin_edit_ || watched == end_edit_ || watched == list_view_;
  QObject* sender = EventSender(watched);
  // A mouse event that a child ignored travels on to its parents; it is
  // presented once, by the innermost widget under the mouse.
  if (auto* m = dynamic_cast<QMouseEvent*>(event);
      m != nullptr && source->childAt(m->position().toPoint()) != nullptr) {
    // For the list view, childAt finds the viewport under the mouse, so the list passes its event
    // on and the viewport's event is presented instead.
    return QGroupBox::eventFilter(watched, event);
  }
  switch (event->type()) {
    case QEvent::MouseButtonPress: {
      auto* m = static_cast<QMouseEvent*>(event);
      // pressed_ records the widget where the left button went down; a click needs the release on
      // the same widget and inside its rect.
      if (m->button() == Qt::LeftButton) pressed_ = source;
      emit OnMouseDown(sender, m->button(), m->modifiers(),
                       PanelPoint(sender, source, m->position().toPoint()));
      break;
    }
    case QEvent::MouseMove: {
      auto* m = static_cast<QMouseEvent*>(event);
      emit OnMouseMove(sender, m->modifiers(), PanelPoint(sender, source, m->position().toPoint()));
      break;
    }
    case QEvent::MouseButtonRelease: {
      auto* m = static_cast<QMouseEvent*>(event);
      emit OnMouseUp(sender, m->button(), m->modifiers(),
                     PanelPoint(sender, source, m->position().toPoint()));
      bool click = m->button() == Qt::LeftButton && pressed_ == source &&
                   source->rect().contains(m->position().toPoint());
      // pressed_ is cleared on every left release, so a later release elsewhere cannot complete
      // this press.
      if (m->button() == Qt::LeftButton) pressed_ = nullptr;
      if (click && clickable) emit OnClick(sender);
      break;
    }
    case QEvent::MouseButtonDblClick:
      // Double clicks are reported for every widget except the buttons, the check box included.
      if (!is_button) emit OnDblClick(sender);
      break;
    // Key events come with the sub-control that has them as Sender.
    case QEvent::KeyPress:
      if (keyed) {
        auto* k = static_cast<QKeyEvent*>(event);
        if (OnKeyDown) OnKeyDown(watched, k);
        // The handler may empty the text; only whether it is empty matters, and an empty text
        // stops the key from reaching the sub-control.
        if (OnKeyPress && !k->text().isEmpty()) {
          QString key = k->text();
          OnKeyPress(watched, key);
          if (key.isEmpty()) return true;  // the handler swallowed the character
        }
      }
      break;
    case QEvent::KeyRelease:
      if (keyed && OnKeyUp) OnKeyUp(watched, static_cast<QKeyEvent*>(event));
      break;
    case QEvent::DragMove:
      if (!is_button && OnDragOver) {
        auto* d = static_cast<QDragMoveEvent*>(event);
        bool accept = false;
        // accept starts false; the drag is accepted only when the handler sets it.
        OnDragOver(this, d->source(), PanelPoint(this, source, d->position().toPoint()), accept);
        if (accept) d->acceptProposedAction();
      }
      break;
    case QEvent::Drop:
      if (!is_button) {
        auto* d = static_cast<QDropEvent*>(event);
        emit OnDragDrop(this, d->source(), PanelPoint(this, source, d->position().toPoint()));
      }
      break;
    default:
      break;
  }
  // Apart from a swallowed key, every event still reaches its sub-control.
  return QGroupBox::eventFilter(watched, event);
}

}  // namespace qrv
