// TStringAlignGrid: a string grid whose cells, columns and rows can carry
// their own fonts, hints and choice lists (the lists offered when a cell is
// edited). A column or row has two fonts: one for its cells and one for its
// fixed (title) cells.
#ifndef QRV_CODEPAGE_UI_WIDGETS_STRING_ALIGN_GRID_H_
#define QRV_CODEPAGE_UI_WIDGETS_STRING_ALIGN_GRID_H_

#include <QFont>
#include <QStringList>
#include <vector>

#include "codepage/ui/widgets/string_grid.h"

namespace qrv {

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

}  // namespace qrv

#endif  // QRV_CODEPAGE_UI_WIDGETS_STRING_ALIGN_GRID_H_
