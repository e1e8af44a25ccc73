/*
 * Implements the widget kinds of widgets.h as accessor pairs over Qt's item widgets, reading and
 * writing the texts the converter's rules name. Owner-draw styles of combo and list boxes replace
 * the item view's delegate with one that draws in the owning widget's font. The list view keeps
 * its column captions and per-item sub-item counts in vectors beside the QTreeWidget. Grids create
 * an item for every cell when they are built, and the aligned grid keeps a cell's font, character
 * set and choices in that item's data roles.
 */
#include "codepage/ui/widgets.h"

#include <QApplication>
#include <QBrush>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPalette>
#include <QStyledItemDelegate>
#include <QTextBlock>
#include <QToolButton>

namespace qrv {

namespace {

// Draws the items of an owner-draw list with the owning widget's font (and so
// with the character set the converter gave that font), whatever font the
// style would pick for item views.
class OwnerDrawDelegate : public QStyledItemDelegate {
 public:
  OwnerDrawDelegate(QWidget* owner, bool variable) : QStyledItemDelegate(owner), owner_(owner), variable_(variable) {}

 protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
    QStyledItemDelegate::initStyleOption(option, index);
    // Set after the base class has filled the option, so the owner's font wins over any font from
    // the model or the style.
    option->font = owner_->font();
  }
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    // Fixed: every item as high as one line of the owner's font; variable:
    // as high as its own text needs.
    if (!variable_) size.setHeight(QFontMetrics(owner_->font()).height() + 4);
    return size;
  }

 private:
  QWidget* owner_;
  bool variable_;
};

void SetOwnerDrawDelegate(QAbstractItemView* view, QWidget* owner, bool on, bool variable) {
  // Taken before the replacement so the old delegate can be disposed of once the view no longer
  // uses it.
  QAbstractItemDelegate* old = view->itemDelegate();
  if (on) {
    view->setItemDelegate(new OwnerDrawDelegate(owner, variable));
  } else {
    // The plain delegate is parented to the view, so a later call recognises it as the view's own
    // and disposes of it.
    view->setItemDelegate(new QStyledItemDelegate(view));
  }
  // The view does not own its delegate; the one replaced belonged to the view
  // or to the owning widget (Qt's own or one of ours) and goes now.
  if (old != nullptr && (old->parent() == view || old->parent() == owner)) old->deleteLater();
}

}  // namespace

// ---- memo -------------------------------------------------------------------

QStringList TMemo::Lines() const {
  QStringList lines;
  for (QTextBlock b = document()->begin(); b.isValid(); b = b.next()) lines << b.text();
  // A document always has at least one block, so an empty memo gives one empty line; that is
  // reported as no lines, and SetLines({}) and SetLines({""}) both read back as an empty list.
  if (lines.size() == 1 && lines.front().isEmpty()) lines.clear();
  return lines;
}

void TMemo::SetLines(const QStringList& lines) { setPlainText(lines.join('\n')); }

// ---- combo box and list box ---------------------------------------------------

TComboBox::TComboBox(QWidget* parent) : QComboBox(parent) { SetStyle(csDropDown); }

QStringList TComboBox::Items() const {
  QStringList items;
  for (int i = 0; i < count(); ++i) items << itemText(i);
  return items;
}

void TComboBox::SetItems(const QStringList& items) {
  clear();
  addItems(items);
  // The index is set to -1 after the items are added, so the box ends with no item selected.
  setCurrentIndex(-1);
}

void TComboBox::SetStyle(ComboStyle style) {
  style_ = style;
  // Only the drop-down and simple styles let the user type; owner-draw boxes
  // are drop-down lists drawn by the box.
  const int index = currentIndex();
  setEditable(style == csDropDown || style == csSimple);
  // The index is read before and put back after setEditable, so switching between editable and
  // non-editable leaves the selection where it was.
  if (currentIndex() != index) setCurrentIndex(index);
  // Also run from the constructor, so every box has one of these delegates from the start.
  SetOwnerDrawDelegate(view(), this, OwnerDraw(), style == csOwnerDrawVariable);
}

TListBox::TListBox(QWidget* parent) : QListWidget(parent) {}

QStringList TListBox::Items() const {
  QStringList items;
  for (int i = 0; i < count(); ++i) items << item(i)->text();
  return items;
}

void TListBox::SetItems(const QStringList& items) {
  clear();
  addItems(items);
}

void TListBox::SetStyle(ListStyle style) {
  style_ = style;
  // The list widget is both the view and the owner whose font the delegate uses; both owner-draw
  // styles turn it on.
  SetOwnerDrawDelegate(this, this, style != lbStandard, style == lbOwnerDrawVariable);
}

// ---- list view and tree view --------------------------------------------------

TListView::TListView(QWidget* parent) : QTreeWidget(parent) {
  // Report mode: a flat list with a header of column captions.
  setRootIsDecorated(false);
  setItemsExpandable(false);
  setUniformRowHeights(true);
  setColumnCount(0);
  // The view starts with no columns; AddColumn adds them one at a time.
  setHeaderLabels({});
}

void TListView::AddColumn(const QString& caption, int width) {
  columns_.push_back(caption);
  // columns_ grows first, so ColumnCount() already counts the new column: the third AddColumn
  // gives a count of 3 and writes caption and width at index 2.
  setColumnCount(ColumnCount());
  headerItem()->setText(ColumnCount() - 1, caption);
  setColumnWidth(ColumnCount() - 1, width);
}

void TListView::SetColumnCaption(int c, const QString& caption) {
  // at() throws std::out_of_range for a column that was never added, before the header is touched.
  columns_.at(static_cast<size_t>(c)) = caption;
  headerItem()->setText(c, caption);
}

void TListView::AddItem(const QString& caption, const QStringList& sub_items) {
  auto* item = new QTreeWidgetItem(this);
  item->setText(0, caption);
  // Sub-item k goes to column k + 1, to the right of the caption in column 0.
  for (int k = 0; k < sub_items.size(); ++k) item->setText(k + 1, sub_items[k]);
  // One count per AddItem, in the order the items were added; SubItemCount reads it back by row.
  sub_item_counts_.push_back(static_cast<int>(sub_items.size()));
}

QString TListView::ItemCaption(int r) const { return topLevelItem(r)->text(0); }
void TListView::SetItemCaption(int r, const QString& caption) { topLevelItem(r)->setText(0, caption); }
int TListView::SubItemCount(int r) const { return sub_item_counts_.at(static_cast<size_t>(r)); }
// The same column shift as AddItem: SubItem(1, 0) is column 1 of the second item.
QString TListView::SubItem(int r, int k) const { return topLevelItem(r)->text(k + 1); }
void TListView::SetSubItem(int r, int k, const QString& text) { topLevelItem(r)->setText(k + 1, text); }

TTreeView::TTreeView(QWidget* parent) : QTreeWidget(parent) {
  setHeaderHidden(true);
  setColumnCount(1);
}

QTreeWidgetItem* TTreeView::AddNode(QTreeWidgetItem* parent, const QString& text) {
  auto* node = parent != nullptr ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(this);
  node->setText(0, text);
  return node;
}

std::vector<QTreeWidgetItem*> TTreeView::Nodes() const {
  std::vector<QTreeWidgetItem*> nodes;
  std::vector<QTreeWidgetItem*> stack;
  // Roots, and below each the children, are pushed last to first, so the first one is popped
  // first: roots A and B, with A holding A1 and A2, give A, A1, A2, B.
  for (int i = topLevelItemCount() - 1; i >= 0; --i) stack.push_back(topLevelItem(i));
  while (!stack.empty()) {
    QTreeWidgetItem* n = stack.back();
    stack.pop_back();
    nodes.push_back(n);
    for (int i = n->childCount() - 1; i >= 0; --i) stack.push_back(n->child(i));
  }
  return nodes;
}

// ---- grids ----------------------------------------------------------------------

TStringGrid::TStringGrid(int cols, int rows, int fixed_cols, int fixed_rows, QWidget* parent)
    : QTableWidget(rows, cols, parent), fixed_cols_(fixed_cols), fixed_rows_(fixed_rows) {
  // The fixed cells are cells of the grid (they hold texts), shown shaded
  // and read-only; Qt's own headers are not used.
  horizontalHeader()->hide();
  verticalHeader()->hide();
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < cols; ++c) {
      auto* item = new QTableWidgetItem;
      // Fixed cells get only the enabled flag, so they can be neither selected nor edited, and the
      // palette's button brush shades them.
      if (c < fixed_cols_ || r < fixed_rows_) {
        item->setFlags(Qt::ItemIsEnabled);
        item->setBackground(palette().brush(QPalette::Button));
      }
      setItem(r, c, item);
    }
  }
}

// QTableWidget takes the row first; this class takes the column first.
QTableWidgetItem* TStringGrid::ItemAt(int col, int row) { return item(row, col); }
const QTableWidgetItem* TStringGrid::ItemAt(int col, int row) const { return item(row, col); }
QString TStringGrid::Cell(int col, int row) const { return ItemAt(col, row)->text(); }
void TStringGrid::SetCell(int col, int row, const QString& text) { ItemAt(col, row)->setText(text); }

namespace {
// Item data of an aligned grid's cells.
constexpr int kChoicesRole = Qt::UserRole + 1;
// Without this flag there is no telling an own font from the default font that item->font()
// returns for every cell.
constexpr int kOwnFontRole = Qt::UserRole + 2;
constexpr int kCharsetRole = Qt::UserRole + 3;
}  // namespace

QString TStringAlignGrid::CellHint(int col, int row) const { return ItemAt(col, row)->toolTip(); }
void TStringAlignGrid::SetCellHint(int col, int row, const QString& hint) { ItemAt(col, row)->setToolTip(hint); }

TStringAlignGrid::FontSetting TStringAlignGrid::CellFont(int col, int row) const {
  FontSetting f;
  const QTableWidgetItem* item = ItemAt(col, row);
  // The character set is read only for a cell with its own font; otherwise FontSetting keeps its
  // default of 1.
  f.set = item->data(kOwnFontRole).toBool();
  if (f.set) {
    f.font = item->font();
    f.charset = item->data(kCharsetRole).toInt();
  }
  return f;
}

void TStringAlignGrid::SetCellFont(int col, int row, const QFont& font, int charset) {
  QTableWidgetItem* item = ItemAt(col, row);
  item->setFont(font);
  item->setData(kOwnFontRole, true);
  item->setData(kCharsetRole, charset);
}

QStringList TStringAlignGrid::CellChoices(int col, int row) const {
  return ItemAt(col, row)->data(kChoicesRole).toStringList();
}
void TStringAlignGrid::SetCellChoices(int col, int row, const QStringList& choices) {
  ItemAt(col, row)->setData(kChoicesRole, choices);
}

TStringAlignGrid::LineSetting& TStringAlignGrid::Column(int col) {
  // The settings grow on first use to the grid's current column count, so every column that exists
  // has one; at() throws for anything beyond it.
  if (columns_.size() < static_cast<size_t>(ColCount())) columns_.resize(static_cast<size_t>(ColCount()));
  return columns_.at(static_cast<size_t>(col));
}

TStringAlignGrid::LineSetting& TStringAlignGrid::Row(int row) {
  // The row settings grow to the current row count in the same way.
  if (rows_.size() < static_cast<size_t>(RowCount())) rows_.resize(static_cast<size_t>(RowCount()));
  return rows_.at(static_cast<size_t>(row));
}

// ---- tab set, status bar, menus, navigator ---------------------------------

QStringList TTabSet::Tabs() const {
  QStringList tabs;
  for (int i = 0; i < count(); ++i) tabs << tabText(i);
  return tabs;
}

void TTabSet::SetTabs(const QStringList& tabs) {
  while (count() > tabs.size()) removeTab(count() - 1);
  for (int i = 0; i < tabs.size(); ++i) {
    if (i < count()) {
      setTabText(i, tabs[i]);
    } else {
      addTab(tabs[i]);
    }
  }
}

void TStatusBar::AddPanel(const QString& text, int width) {
  auto* panel = new QLabel(text, this);
  if (width > 0) panel->setMinimumWidth(width);
  panel->setFrameShape(QFrame::Panel);
  panel->setFrameShadow(QFrame::Sunken);
  // A panel with a width keeps at least that width and does not stretch; a panel without one gets
  // stretch 1 and takes up the space left over.
  addWidget(panel, width > 0 ? 0 : 1);
  panels_.push_back(panel);
}

TStatusPanels TStatusBar::Panels() const {
  TStatusPanels p;
  for (const QLabel* l : panels_) p.texts << l->text();
  return p;
}

void TStatusBar::SetPanels(const TStatusPanels& panels) {
  // Only as many panels as there are texts are rewritten; extra texts are ignored, extra panels
  // keep their text, and no panel is ever added.
  for (size_t i = 0; i < panels_.size() && i < static_cast<size_t>(panels.texts.size()); ++i) {
    panels_[i]->setText(panels.texts[static_cast<qsizetype>(i)]);
  }
}

// An owner-drawn menu draws its entries with the application's menu font
// (which the converter gives the installation's face and character set)
// rather than leaving the font to the style.
void TPopupMenu::SetOwnerDraw(bool on) {
  owner_draw_ = on;
  // Turning owner-draw off leaves the menu font in place.
  if (on) setFont(QApplication::font("QMenu"));
}

void TMainMenu::SetOwnerDraw(bool on) {
  owner_draw_ = on;
  if (on) setFont(QApplication::font("QMenu"));
}

TDBNavigator::TDBNavigator(QWidget* parent) : QWidget(parent) {
  // Ten buttons in the order that Hints and SetHints use.
  static const char* const kGlyphs[] = {"|<", "<", ">", ">|", "+", "-", "^", "ok", "x", "@"};
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  for (const char* glyph : kGlyphs) {
    auto* b = new QToolButton(this);
    b->setText(QString::fromLatin1(glyph));
    row->addWidget(b);
    buttons_.push_back(b);
  }
}

QStringList TDBNavigator::Hints() const {
  QStringList hints;
  for (const QWidget* b : buttons_) hints << b->toolTip();
  return hints;
}

void TDBNavigator::SetHints(const QStringList& hints) {
  for (size_t i = 0; i < buttons_.size(); ++i) {
    // Buttons without a hint of their own get an empty one, and hints beyond the tenth are
    // ignored.
    buttons_[i]->setToolTip(i < static_cast<size_t>(hints.size()) ? hints[static_cast<qsizetype>(i)] : QString());
  }
}

}  // namespace qrv
