/*
 * Sets up a flat list with uniform row heights and adds two changes to it. A left mouse press is
 * passed on only if the list takes the focus. Each selection change Qt proposes for a valid row is
 * first put to OnItemChanging as a state change, and a refusal turns it into no update.
 */
#include "controls/pell_list_view.h"

#include <QMouseEvent>

namespace qrv {

TPellListView::TPellListView(QWidget* parent) : QTreeWidget(parent) {
  setRootIsDecorated(false);
  setItemsExpandable(false);
  setUniformRowHeights(true);
}

void TPellListView::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    setFocus(Qt::MouseFocusReason);
    // A left press that leaves the focus elsewhere is dropped, so no selection follows it.
    if (!hasFocus()) return;
  }
  QTreeWidget::mousePressEvent(event);
}

QItemSelectionModel::SelectionFlags TPellListView::selectionCommand(const QModelIndex& index,
                                                                    const QEvent* event) const {
  QItemSelectionModel::SelectionFlags flags = QTreeWidget::selectionCommand(index, event);
  if (OnItemChanging && index.isValid() && flags != QItemSelectionModel::NoUpdate) {
    bool allow = true;
    OnItemChanging(itemFromIndex(index), ctState, allow);
    if (!allow) return QItemSelectionModel::NoUpdate;
  }
  return flags;
}

}  // namespace qrv
