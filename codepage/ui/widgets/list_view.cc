/*
 * Keeps a flat report list whose column captions live both in columns_ and in the header item.
 * Each row's sub-item count is recorded when the row is added.
 */
#include "codepage/ui/widgets/list_view.h"

namespace qrv {

TListView::TListView(QWidget* parent) : QTreeWidget(parent) {
  // Report mode: a flat list with a header of column captions.
  setRootIsDecorated(false);
  setItemsExpandable(false);
  setUniformRowHeights(true);
  // The view starts with no columns; AddColumn adds them one at a time.
  setColumnCount(0);
  setHeaderLabels({});
}

void TListView::AddColumn(const QString& caption, int width) {
  columns_.push_back(caption);
  // The count is raised before the caption is set, so the header has a cell for the new column.
  setColumnCount(ColumnCount());
  headerItem()->setText(ColumnCount() - 1, caption);
  setColumnWidth(ColumnCount() - 1, width);
}

void TListView::SetColumnCaption(int c, const QString& caption) {
  columns_.at(static_cast<size_t>(c)) = caption;
  headerItem()->setText(c, caption);
}

void TListView::AddItem(const QString& caption, const QStringList& sub_items) {
  auto* item = new QTreeWidgetItem(this);
  item->setText(0, caption);
  for (int k = 0; k < sub_items.size(); ++k) item->setText(k + 1, sub_items[k]);
  // Counts are pushed in insertion order, so SubItemCount(r) returns the count given when row r
  // was added.
  sub_item_counts_.push_back(static_cast<int>(sub_items.size()));
}

QString TListView::ItemCaption(int r) const { return topLevelItem(r)->text(0); }
void TListView::SetItemCaption(int r, const QString& caption) { topLevelItem(r)->setText(0, caption); }
int TListView::SubItemCount(int r) const { return sub_item_counts_.at(static_cast<size_t>(r)); }
QString TListView::SubItem(int r, int k) const { return topLevelItem(r)->text(k + 1); }
// Sub-item k sits in column k + 1, because column 0 holds the caption.
void TListView::SetSubItem(int r, int k, const QString& text) { topLevelItem(r)->setText(k + 1, text); }

}  // namespace qrv
