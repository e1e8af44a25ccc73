/*
 * Stores each cell's hint, font and choices on its grid item. Column and row settings live in
 * vectors that grow on demand.
 */
#include "codepage/ui/widgets/string_align_grid.h"

namespace qrv {
namespace {

// Item data of the cells.
constexpr int kChoicesRole = Qt::UserRole + 1;
// The flag records that SetCellFont was called, so CellFont reports a font as set only then.
constexpr int kOwnFontRole = Qt::UserRole + 2;
constexpr int kCharsetRole = Qt::UserRole + 3;

}  // namespace

QString TStringAlignGrid::CellHint(int col, int row) const { return ItemAt(col, row)->toolTip(); }
void TStringAlignGrid::SetCellHint(int col, int row, const QString& hint) {
  ItemAt(col, row)->setToolTip(hint);
}

TStringAlignGrid::FontSetting TStringAlignGrid::CellFont(int col, int row) const {
  FontSetting f;
  const QTableWidgetItem* item = ItemAt(col, row);
  f.set = item->data(kOwnFontRole).toBool();
  // Without the flag, the item's font and charset are not read; the defaults (set false, charset
  // 1) come back.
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
  // Grows to the current column count on each call and never shrinks. An index at or past ColCount
  // throws from at().
  if (columns_.size() < static_cast<size_t>(ColCount())) columns_.resize(static_cast<size_t>(ColCount()));
  return columns_.at(static_cast<size_t>(col));
}

TStringAlignGrid::LineSetting& TStringAlignGrid::Row(int row) {
  // Grows the same way, to RowCount.
  if (rows_.size() < static_cast<size_t>(RowCount())) rows_.resize(static_cast<size_t>(RowCount()));
  return rows_.at(static_cast<size_t>(row));
}

}  // namespace qrv
