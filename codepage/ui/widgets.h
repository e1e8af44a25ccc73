// The Qt classes of this system for the kinds of component that the text
// converter (code_converter.h) knows. The converter's rules match by class,
// so each kind is one class here, and the properties its rules read and write
// are Qt properties with the rules' names ("Caption", "Hint", "Items",
// "Lines", "Style", "Panels", "Font"). What Qt has no property for is kept in
// dynamic properties and honoured by the widgets: the character set of a
// font ("FontCharset", see font_charset.h) and owner-draw styles.
//
// The mapping, kind by kind, is written down in doc/ui_components.md.
// Widgets belong to the user-interface thread, as all Qt widgets do.
#ifndef QRV_CODEPAGE_UI_WIDGETS_H_
#define QRV_CODEPAGE_UI_WIDGETS_H_

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTabBar>
#include <QTableWidget>
#include <QTreeWidget>
#include <QWidget>

#include <vector>

namespace qrv {

class TLabel : public QLabel {
  Q_OBJECT
  Q_PROPERTY(QString Caption READ text WRITE setText)
  Q_PROPERTY(QString Hint READ toolTip WRITE setToolTip)
  Q_PROPERTY(QFont Font READ font WRITE setFont)
 public:
  using QLabel::QLabel;
};

class TButton : public QPushButton {
  Q_OBJECT
  Q_PROPERTY(QString Caption READ text WRITE setText)
  Q_PROPERTY(QString Hint READ toolTip WRITE setToolTip)
  Q_PROPERTY(QFont Font READ font WRITE setFont)
 public:
  using QPushButton::QPushButton;
};

class TCheckBox : public QCheckBox {
  Q_OBJECT
  Q_PROPERTY(QString Caption READ text WRITE setText)
  Q_PROPERTY(QString Hint READ toolTip WRITE setToolTip)
  Q_PROPERTY(QFont Font READ font WRITE setFont)
 public:
  using QCheckBox::QCheckBox;
};

class TGroupBox : public QGroupBox {
  Q_OBJECT
  Q_PROPERTY(QString Caption READ title WRITE setTitle)
  Q_PROPERTY(QString Hint READ toolTip WRITE setToolTip)
  Q_PROPERTY(QFont Font READ font WRITE setFont)
 public:
  using QGroupBox::QGroupBox;
};

// An edit box: its "Text" is the user's data and is never converted.
class TEdit : public QLineEdit {
  Q_OBJECT
  Q_PROPERTY(QString Text READ text WRITE setText)
  Q_PROPERTY(QString Hint READ toolTip WRITE setToolTip)
  Q_PROPERTY(QFont Font READ font WRITE setFont)
 public:
  using QLineEdit::QLineEdit;
};

// A memo: "Lines" are its lines of text.
class TMemo : public QPlainTextEdit {
  Q_OBJECT
  Q_PROPERTY(QStringList Lines READ Lines WRITE SetLines)
  Q_PROPERTY(QString Hint READ toolTip WRITE setToolTip)
  Q_PROPERTY(QFont Font READ font WRITE setFont)
 public:
  using QPlainTextEdit::QPlainTextEdit;
  QStringList Lines() const;
  void SetLines(const QStringList& lines);
};

// A combo box. Its style decides whether the text is editable and whether
// the items are drawn by the box itself (owner-draw: with the box's font, so
// that the font's character set reaches the drop-down list too).
class TComboBox : public QComboBox {
  Q_OBJECT
  Q_PROPERTY(QStringList Items READ Items WRITE SetItems)
  Q_PROPERTY(ComboStyle Style READ Style WRITE SetStyle)
  Q_PROPERTY(int ItemIndex READ currentIndex WRITE setCurrentIndex)
  Q_PROPERTY(QString Text READ currentText WRITE setEditText)
  Q_PROPERTY(QString Hint READ toolTip WRITE setToolTip)
  Q_PROPERTY(QFont Font READ font WRITE setFont)
 public:
  enum ComboStyle { csDropDown, csSimple, csDropDownList, csOwnerDrawFixed, csOwnerDrawVariable };
  Q_ENUM(ComboStyle)

  explicit TComboBox(QWidget* parent = nullptr);
  QStringList Items() const;
  // Replaces the items; the selection is left to the caller (as a list box's
  // items assignment does, it ends with no item selected).
  void SetItems(const QStringList& items);
  ComboStyle Style() const { return style_; }
  void SetStyle(ComboStyle style);
  bool OwnerDraw() const { return style_ == csOwnerDrawFixed || style_ == csOwnerDrawVariable; }

 private:
  ComboStyle style_ = csDropDown;
};

// A list box; owner-draw styles draw the items with the box's font.
class TListBox : public QListWidget {
  Q_OBJECT
  Q_PROPERTY(QStringList Items READ Items WRITE SetItems)
  Q_PROPERTY(ListStyle Style READ Style WRITE SetStyle)
  Q_PROPERTY(QString Hint READ toolTip WRITE setToolTip)
  Q_PROPERTY(QFont Font READ font WRITE setFont)
 public:
  enum ListStyle { lbStandard, lbOwnerDrawFixed, lbOwnerDrawVariable };
  Q_ENUM(ListStyle)

  explicit TListBox(QWidget* parent = nullptr);
  QStringList Items() const;
  void SetItems(const QStringList& items);
  ListStyle Style() const { return style_; }
  void SetStyle(ListStyle style);

 private:
  ListStyle style_ = lbStandard;
};

// A list view in report mode: columns with captions; items with a caption
// (column 0) and sub-items (columns 1 onwards). An item may hold more or
// fewer sub-items than there are columns; those beyond the columns are kept
// but not shown.
class TListView : public QTreeWidget {
  Q_OBJECT
  Q_PROPERTY(QString Hint READ toolTip WRITE setToolTip)
  Q_PROPERTY(QFont Font READ font WRITE setFont)
 public:
  explicit TListView(QWidget* parent = nullptr);
  void AddColumn(const QString& caption, int width = 100);
  int ColumnCount() const { return static_cast<int>(columns_.size()); }
  QString ColumnCaption(int c) const { return columns_.at(static_cast<size_t>(c)); }
  void SetColumnCaption(int c, const QString& caption);

  void AddItem(const QString& caption, const QStringList& sub_items = {});
  int ItemCount() const { return topLevelItemCount(); }
  QString ItemCaption(int r) const;
  void SetItemCaption(int r, const QString& caption);
  int SubItemCount(int r) const;
  QString SubItem(int r, int k) const;
  void SetSubItem(int r, int k, const QString& text);

 private:
  std::vector<QString> columns_;
  std::vector<int> sub_item_counts_;
};

// A tree view: nodes in index order are the nodes in depth-first order, a
// parent before its children.
class TTreeView : public QTreeWidget {
  Q_OBJECT
  Q_PROPERTY(QString Hint READ toolTip WRITE setToolTip)
  Q_PROPERTY(QFont Font READ font WRITE setFont)
 public:
  explicit TTreeView(QWidget* parent = nullptr);
  // Adds a node below `parent` (nullptr: a root node) and returns it.
  QTreeWidgetItem* AddNode(QTreeWidgetItem* parent, const QString& text);
  // All nodes in index order.
  std::vector<QTreeWidgetItem*> Nodes() const;
};

// A string grid: ColCount x RowCount cells; the first FixedCols columns and
// FixedRows rows are fixed (titles, shaded and read-only) and are cells too.
class TStringGrid : public QTableWidget {
  Q_OBJECT
  Q_PROPERTY(QString Hint READ toolTip WRITE setToolTip)
  Q_PROPERTY(QFont Font READ font WRITE setFont)
 public:
  TStringGrid(int cols, int rows, int fixed_cols = 1, int fixed_rows = 1, QWidget* parent = nullptr);
  int ColCount() const { return columnCount(); }
  int RowCount() const { return rowCount(); }
  QString Cell(int col, int row) const;
  void SetCell(int col, int row, const QString& text);

 protected:
  QTableWidgetItem* ItemAt(int col, int row);
  const QTableWidgetItem* ItemAt(int col, int row) const;

 private:
  int fixed_cols_, fixed_rows_;
};

// A string grid whose cells, columns and rows can carry their own fonts,
// hints and choice lists (the lists offered when a cell is edited).
// A column or row has two fonts: one for its cells and one for its fixed
// (title) cells.
class TStringAlignGrid : public TStringGrid {
  Q_OBJECT
 public:
  using TStringGrid::TStringGrid;

  struct FontSetting {
    bool set = false;
    QFont font;
    int charset = 1;  // DEFAULT_CHARSET until a rule sets one
  };
  struct LineSetting {  // of a column or a row
    FontSetting font, fixed_font;
    QStringList choices;
  };

  QString CellHint(int col, int row) const;
  void SetCellHint(int col, int row, const QString& hint);
  // A cell's own font; FontSetting::set false when it has none.
  FontSetting CellFont(int col, int row) const;
  void SetCellFont(int col, int row, const QFont& font, int charset = 1);
  QStringList CellChoices(int col, int row) const;
  void SetCellChoices(int col, int row, const QStringList& choices);

  LineSetting& Column(int col);
  LineSetting& Row(int row);

 private:
  std::vector<LineSetting> columns_, rows_;
};

// A tab set: a row of tabs (no pages of its own).
class TTabSet : public QTabBar {
  Q_OBJECT
  Q_PROPERTY(QString Hint READ toolTip WRITE setToolTip)
  Q_PROPERTY(QFont Font READ font WRITE setFont)
 public:
  using QTabBar::QTabBar;
  QStringList Tabs() const;
  // Replaces the tab texts (adding or removing tabs to match).
  void SetTabs(const QStringList& tabs);
};

// The texts of a status bar's panels.
struct TStatusPanels {
  QStringList texts;
};

// A status bar made of panels (sections of text, left to right).
class TStatusBar : public QStatusBar {
  Q_OBJECT
  Q_PROPERTY(qrv::TStatusPanels Panels READ Panels WRITE SetPanels)
  Q_PROPERTY(QString Hint READ toolTip WRITE setToolTip)
  Q_PROPERTY(QFont Font READ font WRITE setFont)
 public:
  using QStatusBar::QStatusBar;
  void AddPanel(const QString& text, int width = 0);
  TStatusPanels Panels() const;
  void SetPanels(const TStatusPanels& panels);

 private:
  std::vector<QLabel*> panels_;
};

// A menu entry.
class TMenuItem : public QAction {
  Q_OBJECT
  Q_PROPERTY(QString Caption READ text WRITE setText)
  Q_PROPERTY(QString Hint READ statusTip WRITE setStatusTip)
 public:
  using QAction::QAction;
};

// Popup and main menus. "OwnerDraw" draws the entries with the menu's own
// font (whose character set the converter sets) rather than the style's.
class TPopupMenu : public QMenu {
  Q_OBJECT
  Q_PROPERTY(bool OwnerDraw READ OwnerDraw WRITE SetOwnerDraw)
 public:
  using QMenu::QMenu;
  bool OwnerDraw() const { return owner_draw_; }
  void SetOwnerDraw(bool on);

 private:
  bool owner_draw_ = false;
};

class TMainMenu : public QMenuBar {
  Q_OBJECT
  Q_PROPERTY(bool OwnerDraw READ OwnerDraw WRITE SetOwnerDraw)
 public:
  using QMenuBar::QMenuBar;
  bool OwnerDraw() const { return owner_draw_; }
  void SetOwnerDraw(bool on);

 private:
  bool owner_draw_ = false;
};

// A database navigator: a bar of buttons (first, prior, next, last, insert,
// delete, edit, post, cancel, refresh), each with a hint.
class TDBNavigator : public QWidget {
  Q_OBJECT
  Q_PROPERTY(QStringList Hints READ Hints WRITE SetHints)
  Q_PROPERTY(QFont Font READ font WRITE setFont)
 public:
  explicit TDBNavigator(QWidget* parent = nullptr);
  QStringList Hints() const;
  // One hint per button, in button order; missing ones are empty.
  void SetHints(const QStringList& hints);

 private:
  std::vector<QWidget*> buttons_;
};

}  // namespace qrv

Q_DECLARE_METATYPE(qrv::TStatusPanels)

#endif  // QRV_CODEPAGE_UI_WIDGETS_H_
