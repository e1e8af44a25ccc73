#include "codepage/ui/widgets/string_grid.h"

#include <QBrush>
#include <QHeaderView>
#include <QPalette>

namespace qrv {

TStringGrid::TStringGrid(int cols, int rows, int fixed_cols, int fixed_rows, QWidget* parent)
    : QTableWidget(rows, cols, parent), fixed_cols_(fixed_cols), fixed_rows_(fixed_rows) {
  // The fixed cells are cells of the grid (they hold texts), shown shaded
  // and read-only; Qt's own headers are not used.
  horizontalHeader()->hide();
  verticalHeader()->hide();
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < cols; ++c) {
      auto* item = new QTableWidgetItem;
      if (c < fixed_cols_ || r < fixed_rows_) {
        item->setFlags(Qt::ItemIsEnabled);
        item->setBackground(palette().brush(QPalette::Button));
      }
      setItem(r, c, item);
    }
  }
}

QTableWidgetItem* TStringGrid::ItemAt(int col, int row) { return item(row, col); }
const QTableWidgetItem* TStringGrid::ItemAt(int col, int row) const { return item(row, col); }
QString TStringGrid::Cell(int col, int row) const { return ItemAt(col, row)->text(); }
void TStringGrid::SetCell(int col, int row, const QString& text) { ItemAt(col, row)->setText(text); }

}  // namespace qrv
