// TSelectPanel: the group box with which a user states a selection condition
// for one field, either as a range (begin and end edit, each with a look-up
// button) or as a list of chosen values (a list with a look-up, a delete and a
// clear button). Style decides which page is used; sp_UserChoice lets the
// user switch with a check box. When the focus leaves the panel, the range is
// put in ascending order by the value type (range_order.h), then OnExit.
//
// Sub-controls are children of the panel and die with it; their positions
// come from one layout function (Relayout) that runs on resize, font change
// and the setters named there.
//
// Events: notifications are Qt signals (see "signals" below). Events whose
// handler may veto or change a value (Accept, NewStyle, AllowChange, the key)
// are plain callbacks, std::function members with reference parameters, read
// back by the panel once the handler returns; they have one handler each, and
// the panel raises them only when one is assigned. Events of the sub-controls
// are presented as the panel's own (OnClick, OnDblClick, OnMouse*, OnKey*,
// OnDrag*), with the sub-control or the panel as Sender (see select_panel.cc
// for the rule).
//
// The look-up buttons send the look-up request (lookup_request.h) to the
// owner given at construction, else to the panel's top-level window. Design
// mode (a form designer editing the panel) raises none of the panel's own
// events and leaves the page visibility alone. GUI thread only.
#ifndef QRV_CONTROLS_SELECT_PANEL_H_
#define QRV_CONTROLS_SELECT_PANEL_H_

#include <QCollator>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QPoint>
#include <QPointer>
#include <QStringList>
#include <functional>

#include "controls/bit_check_box.h"
#include "controls/f2_button.h"
#include "controls/g_speed_button.h"
#include "controls/pell_list_view.h"
#include "controls/pell_mask_edit.h"
#include "controls/range_order.h"

class QKeyEvent;
class QMouseEvent;
class QTreeWidgetItem;

namespace qrv {

// The panel's check box is the glyph check box without changes.
using TPellCheckBox = TBitCheckBox;

// A list column: caption and width (-1: fitted to the texts).
struct TListColumn {
  QString caption;
  int width = -1;
};

class TSelectPanel : public QGroupBox {
  Q_OBJECT
  Q_PROPERTY(QString Caption READ title WRITE setTitle)
  Q_PROPERTY(QString Hint READ toolTip WRITE setToolTip)
  Q_PROPERTY(QFont Font READ font WRITE setFont)
  Q_PROPERTY(bool AutoChangeDateSite MEMBER auto_change_date_site_)
  Q_PROPERTY(QStringList BeginWords READ BeginWords WRITE SetBeginWords)
  Q_PROPERTY(bool ColumnsAutoSize READ ColumnsAutoSize WRITE SetColumnsAutoSize)
  Q_PROPERTY(bool CanOpenWin READ CanOpenWin WRITE SetCanOpenWin)
  Q_PROPERTY(TCheckDuplicate CheckDuplicate READ CheckDuplicate WRITE SetCheckDuplicate)
  Q_PROPERTY(QStringList ChildHints READ ChildHints WRITE SetChildHints)
  Q_PROPERTY(QStringList ColumnCaptions READ ColumnCaptions WRITE SetColumnCaptions)
  Q_PROPERTY(TDateType DateType READ DateType WRITE SetDateType)
  Q_PROPERTY(QString DateSign READ DateSign WRITE SetDateSign)
  Q_PROPERTY(QString Discard READ Discard WRITE SetDiscard)
  Q_PROPERTY(QString EditMask READ EditMask WRITE SetEditMask)
  Q_PROPERTY(QStringList FinalWords READ FinalWords WRITE SetFinalWords)
  Q_PROPERTY(int GlyphIndex READ GlyphIndex WRITE SetGlyphIndex)
  Q_PROPERTY(QString HintWord READ HintWord WRITE SetHintWord)
  Q_PROPERTY(bool HideSelection READ HideSelection WRITE SetHideSelection)
  Q_PROPERTY(int OtherHeight MEMBER other_height_)
  Q_PROPERTY(int OtherWidth MEMBER other_width_)
  Q_PROPERTY(bool ShowColumnHeader READ ShowColumnHeader WRITE SetShowColumnHeader)
  Q_PROPERTY(bool SortListBox READ SortListBox WRITE SetSortListBox)
  Q_PROPERTY(TSelectStyle Style READ Style WRITE SetStyle)
  Q_PROPERTY(bool UseDiscard MEMBER use_discard_)
  Q_PROPERTY(bool UserChoice READ UserChoice WRITE SetUserChoice)
  Q_PROPERTY(bool UseVertical READ UseVertical WRITE SetUseVertical)
  Q_PROPERTY(TValueType ValueType READ ValueType WRITE SetValueType)
  Q_PROPERTY(bool DesignMode READ DesignMode WRITE SetDesignMode)

 public:
  // Which page is used.
  enum TSelectStyle { sp_Range, sp_Discrete, sp_UserChoice };
  Q_ENUM(TSelectStyle)
  // Removal of adjacent duplicate rows.
  enum TCheckDuplicate { cd_None, cd_CheckCase, cd_CaseInsensitive };
  Q_ENUM(TCheckDuplicate)
  // How the range values are compared and the order of the date parts: the
  // range ordering's enumerations (range_order.h, which is built without
  // Qt), with the same names and values, as Qt enumerations of the panel.
  enum TValueType {
    vt_String = qrv::vt_String,
    vt_Number = qrv::vt_Number,
    vt_Date = qrv::vt_Date,
    vt_Time = qrv::vt_Time,
    vt_Float = qrv::vt_Float,
    vt_OtherMask = qrv::vt_OtherMask
  };
  Q_ENUM(TValueType)
  enum TDateType {
    dt_NoneCare = qrv::dt_NoneCare,
    dt_YYYYMMDD = qrv::dt_YYYYMMDD,
    dt_MMDDYYYY = qrv::dt_MMDDYYYY,
    dt_DDMMYYYY = qrv::dt_DDMMYYYY,
    dt_YYMMDD = qrv::dt_YYMMDD,
    dt_YYYMMDD = qrv::dt_YYYMMDD
  };
  Q_ENUM(TDateType)

  // `owner` receives the look-up requests (default: the top-level window).
  // In design mode the check box starts checked.
  explicit TSelectPanel(QWidget* parent = nullptr, QWidget* owner = nullptr, bool design_mode = false);
  ~TSelectPanel() override;

  // ---- sub-controls (owned by the panel) ----
  TPellCheckBox* TypeCheckBox() const { return type_check_box_; }
  QFrame* RangePanel() const { return range_panel_; }
  QLabel* BeginLabel() const { return begin_label_; }
  TPellMaskEdit* BeginEdit() const { return begin_edit_; }
  TF2Button* BeginF2() const { return begin_f2_; }
  QLabel* EndLabel() const { return end_label_; }
  TPellMaskEdit* EndEdit() const { return end_edit_; }
  TF2Button* EndF2() const { return end_f2_; }
  QFrame* ListPanel() const { return list_panel_; }
  TF2Button* ListF2() const { return list_f2_; }
  TGSpeedButton* DeleteButton() const { return delete_button_; }
  TGSpeedButton* ClearButton() const { return clear_button_; }
  TPellListView* ListView() const { return list_view_; }

  // ---- published properties ----
  bool AutoChangeDateSite() const { return auto_change_date_site_; }
  void SetAutoChangeDateSite(bool value) { auto_change_date_site_ = value; }
  QStringList BeginWords() const { return begin_words_; }
  void SetBeginWords(const QStringList& words);
  bool ColumnsAutoSize() const { return list_view_->ColumnsAutoSize; }
  void SetColumnsAutoSize(bool value) { list_view_->ColumnsAutoSize = value; }
  bool CanOpenWin() const { return can_open_win_; }
  void SetCanOpenWin(bool value);
  TCheckDuplicate CheckDuplicate() const { return check_duplicate_; }
  void SetCheckDuplicate(TCheckDuplicate value);
  QStringList ChildHints() const { return child_hints_; }
  void SetChildHints(const QStringList& hints);
  // Rebuilt from the columns on every read; setting replaces all columns.
  QStringList ColumnCaptions() const;
  void SetColumnCaptions(const QStringList& captions);
  QList<TListColumn> Columns() const;
  void SetColumns(const QList<TListColumn>& columns);
  TDateType DateType() const { return date_type_; }
  void SetDateType(TDateType value) { date_type_ = value; }
  QString DateSign() const { return date_sign_; }
  void SetDateSign(const QString& sign) { date_sign_ = sign; }
  QString Discard() const { return discard_; }
  void SetDiscard(const QString& value) { discard_ = value; }
  QString EditMask() const { return edit_mask_; }
  void SetEditMask(const QString& mask);
  QStringList FinalWords() const { return final_words_; }
  void SetFinalWords(const QStringList& words);
  int GlyphIndex() const { return glyph_index_; }
  void SetGlyphIndex(int n);
  QString HintWord() const { return hint_word_; }
  void SetHintWord(const QString& word);
  bool HideSelection() const { return hide_selection_; }
  void SetHideSelection(bool value);
  // Rows: caption, then the sub-items.
  QList<QStringList> Items() const;
  void SetItems(const QList<QStringList>& rows);
  // Adds one row (kept in order when SortListBox: after the rows that sort
  // before it or equal to it).
  QTreeWidgetItem* AddItem(const QStringList& row);
  int OtherHeight() const { return other_height_; }
  void SetOtherHeight(int h) { other_height_ = h; }
  int OtherWidth() const { return other_width_; }
  void SetOtherWidth(int w) { other_width_ = w; }
  bool ShowColumnHeader() const;
  void SetShowColumnHeader(bool value);
  bool SortListBox() const { return sort_list_box_; }
  void SetSortListBox(bool value);
  TSelectStyle Style() const { return style_; }
  void SetStyle(TSelectStyle style);
  bool UseDiscard() const { return use_discard_; }
  void SetUseDiscard(bool value) { use_discard_ = value; }
  bool UserChoice() const { return user_choice_; }
  void SetUserChoice(bool value);
  bool UseVertical() const { return use_vertical_; }
  void SetUseVertical(bool value);
  TValueType ValueType() const { return value_type_; }
  void SetValueType(TValueType value) { value_type_ = value; }

  // ---- state ----
  bool DesignMode() const { return design_mode_; }
  void SetDesignMode(bool value) { design_mode_ = value; }
  // While the panel is read from a stored form, style and orientation
  // changes do not swap its size.
  bool Loading() const { return loading_; }
  void SetLoading(bool value) { loading_ = value; }
  QString BlankText() const { return blank_text_; }
  int SortColumn() const { return sort_column_; }
  bool SortAscending() const { return sort_ascending_; }
  bool ChildrenEnabled() const { return children_enabled_; }
  // True in sp_Range, or in sp_UserChoice with the check box checked.
  bool InRangeMode() const;

  // Sets the panel's enabled state and copies it down the child tree.
  void SetEnabled(bool value);
  // The panel takes the focus; outside range mode the list then takes it.
  void SetFocus();
  // The row comparison of the list's sorting (< 0, 0, > 0).
  int CompareRows(const QTreeWidgetItem* a, const QTreeWidgetItem* b) const;
  // Sorts the list with CompareRows.
  void SortRows();
  // Runs the layout of the current style.
  void Relayout();
  // The exit handling: orders the range, writes both edits back, OnExit.
  // Runs by itself when the focus leaves the panel.
  void DoExit();

  // ---- events that may change a value: callbacks ----
  // Before DeleteButton deletes the selected rows; accept starts true.
  // Sender is DeleteButton.
  std::function<void(QObject* sender, bool& accept)> OnDeleteClick;
  // Before a style change; the handler may veto it (accept) or replace the
  // new style.
  std::function<void(QObject* sender, TSelectStyle now_style, TSelectStyle& new_style, bool& accept)>
      OnStyleChanging;
  // Before a list row's selection changes; allow_change starts true.
  std::function<void(QObject* sender, QTreeWidgetItem* item, TPellListView::TItemChange change,
                     bool& allow_change)>
      OnItemChanging;
  // Key events of the check box, the edits and the list, with that
  // sub-control as Sender. OnKeyPress gets the typed text: a handler may
  // change it, and an emptied text swallows the key.
  std::function<void(QObject* sender, QKeyEvent* key)> OnKeyDown;
  std::function<void(QObject* sender, QKeyEvent* key)> OnKeyUp;
  std::function<void(QObject* sender, QString& key)> OnKeyPress;
  // A drag moves over the panel; accept (false at first) takes the drop.
  std::function<void(QObject* sender, QObject* source, QPoint pos, bool& accept)> OnDragOver;

 signals:
  // A look-up button was clicked, after the look-up request; sender is the
  // edit or the list concerned.
  void OnOpenWinClick(TSelectPanel* sender_parent, QWidget* sender);
  // ClearButton emptied the list; sender is ClearButton.
  void OnClearClick(QObject* sender);
  // The user toggled the check box in sp_UserChoice; sender is the panel.
  void OnTypeClick(QObject* sender);
  // After the layout of a style change, before Style takes the new value.
  void OnStyleChange(QObject* sender, TSelectStyle old_style, TSelectStyle new_style);
  // The end of the exit handling; sender is the panel.
  void OnExit(QObject* sender);
  // A list row was selected or deselected; index is the row's.
  void OnItemSelect(QObject* sender, QTreeWidgetItem* item, int index, bool is_select);
  // The list reports a changed row.
  void OnItemChange(QObject* sender, QTreeWidgetItem* item, TPellListView::TItemChange change);
  // Sub-control events presented as the panel's.
  void OnClick(QObject* sender);
  void OnDblClick(QObject* sender);
  void OnMouseDown(QObject* sender, Qt::MouseButton button, Qt::KeyboardModifiers shift, QPoint pos);
  void OnMouseMove(QObject* sender, Qt::KeyboardModifiers shift, QPoint pos);
  void OnMouseUp(QObject* sender, Qt::MouseButton button, Qt::KeyboardModifiers shift, QPoint pos);
  void OnDragDrop(QObject* sender, QObject* source, QPoint pos);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void CreateSubControls(bool design_mode);
  void WireSubControl(QWidget* control);
  void ApplyVisibility(TSelectStyle style);
  void SwapSize();
  void Layout(TSelectStyle style);
  void FitTypeCheckBox();
  void ArrangeHorizontal(QWidget* page);
  void ArrangeVertical(QWidget* page);
  void ArrangeList(QWidget* page);
  void SetPageBounds(QWidget* front, QWidget* back, int left, int top, int width, int height);
  void ApplyCaption(QLabel* label, const QStringList& words);
  void ApplyHints();
  void TypeCheckBoxClicked();
  void UserChoiceSteps();
  void LookupClicked(QWidget* control);
  void DeleteClicked();
  void ClearClicked();
  void HeaderClicked(int column);
  void RemoveDuplicates();
  bool RowBefore(const QTreeWidgetItem* a, const QTreeWidgetItem* b) const;
  // Takes all rows out of the list at once, hands them (in list order) and
  // the selected ones to `arrange`, and puts back at once the rows it
  // returns, with the current and the selected ones among them restored.
  // `arrange` deletes the rows it leaves out. While the rows are out,
  // inserted rows do not trigger sorting.
  using RowArrangement = std::function<QList<QTreeWidgetItem*>(QList<QTreeWidgetItem*> rows,
                                                               const QList<QTreeWidgetItem*>& selected)>;
  void RearrangeRows(const RowArrangement& arrange);
  QObject* EventSender(QObject* watched) const;
  QPoint PanelPoint(QObject* sender, QWidget* source, QPoint pos) const;
  void FocusChanged(QWidget* old_focus, QWidget* new_focus);

  TPellCheckBox* type_check_box_ = nullptr;
  QFrame* range_panel_ = nullptr;
  QLabel* begin_label_ = nullptr;
  TPellMaskEdit* begin_edit_ = nullptr;
  TF2Button* begin_f2_ = nullptr;
  QLabel* end_label_ = nullptr;
  TPellMaskEdit* end_edit_ = nullptr;
  TF2Button* end_f2_ = nullptr;
  QFrame* list_panel_ = nullptr;
  TF2Button* list_f2_ = nullptr;
  TGSpeedButton* delete_button_ = nullptr;
  TGSpeedButton* clear_button_ = nullptr;
  TPellListView* list_view_ = nullptr;

  QPointer<QWidget> owner_;
  bool design_mode_;
  bool loading_ = false;
  bool in_layout_ = false;      // set while the panel places its sub-controls
  bool sorting_ = false;        // set while the panel puts rows into its list
  QWidget* pressed_ = nullptr;  // the sub-control of the last left press, for clicks
  QCollator collator_;          // the row comparison's: locale-aware, case-insensitive

  bool auto_change_date_site_ = true;
  QStringList begin_words_;
  bool can_open_win_ = true;
  TCheckDuplicate check_duplicate_ = cd_None;
  QStringList child_hints_;
  TDateType date_type_ = dt_NoneCare;
  QString date_sign_ = QStringLiteral("/");
  QString discard_;
  QString edit_mask_;
  QStringList final_words_;
  int glyph_index_ = 8;
  QString hint_word_;
  bool hide_selection_ = false;
  int other_height_ = 105;
  int other_width_ = 200;
  bool sort_list_box_ = false;
  TSelectStyle style_ = sp_Range;
  bool use_discard_ = false;
  bool user_choice_ = true;
  bool use_vertical_ = false;
  TValueType value_type_ = vt_String;

  QString blank_text_;
  int sort_column_ = 0;
  bool sort_ascending_ = true;
  bool children_enabled_ = true;
};

}  // namespace qrv

#endif  // QRV_CONTROLS_SELECT_PANEL_H_
