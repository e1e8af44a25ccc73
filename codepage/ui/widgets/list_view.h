// TListView: a list view in report mode: columns with captions; items with a
// caption (column 0) and sub-items (columns 1 onwards). An item may hold more
// or fewer sub-items than there are columns; those beyond the columns are
// kept but not shown.
#ifndef QRV_CODEPAGE_UI_WIDGETS_LIST_VIEW_H_
#define QRV_CODEPAGE_UI_WIDGETS_LIST_VIEW_H_

#include <QStringList>
#include <QTreeWidget>
#include <vector>

namespace qrv {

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

}  // namespace qrv

#endif  // QRV_CODEPAGE_UI_WIDGETS_LIST_VIEW_H_
