// TStringGrid: a grid of ColCount x RowCount text cells; the first FixedCols
// columns and FixedRows rows are fixed (titles, shaded and read-only) and are
// cells too.
#ifndef QRV_CODEPAGE_UI_WIDGETS_STRING_GRID_H_
#define QRV_CODEPAGE_UI_WIDGETS_STRING_GRID_H_

#include <QTableWidget>

namespace qrv {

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

}  // namespace qrv

#endif  // QRV_CODEPAGE_UI_WIDGETS_STRING_GRID_H_
