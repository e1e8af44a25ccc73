// TPellListView: the list of the selection panel, a report-style list of
// rows with columns (caption in column 0, sub-item k - 1 in column k). A left
// mouse press first gives the list the focus and is processed only when the
// list then has it. Before a row's selection changes, OnItemChanging may
// refuse it: a plain callback, as its handler changes a value (AllowChange).
//
// GUI thread only.
#ifndef QRV_CONTROLS_PELL_LIST_VIEW_H_
#define QRV_CONTROLS_PELL_LIST_VIEW_H_

#include <QTreeWidget>
#include <functional>

namespace qrv {

class TPellListView : public QTreeWidget {
  Q_OBJECT
  Q_PROPERTY(bool ColumnsAutoSize MEMBER ColumnsAutoSize)

 public:
  // What changed about a row.
  enum TItemChange { ctText, ctImage, ctState };
  Q_ENUM(TItemChange)

  explicit TPellListView(QWidget* parent = nullptr);

  // Stored and returned; no other effect.
  bool ColumnsAutoSize = true;

  // Asked before a row's selection state changes; AllowChange starts true.
  std::function<void(QTreeWidgetItem* item, TItemChange change, bool& allow_change)> OnItemChanging;

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                       const QEvent* event) const override;
};

}  // namespace qrv

#endif  // QRV_CONTROLS_PELL_LIST_VIEW_H_
