// TTreeView: a tree view. Nodes in index order are the nodes in depth-first
// order, a parent before its children.
#ifndef QRV_CODEPAGE_UI_WIDGETS_TREE_VIEW_H_
#define QRV_CODEPAGE_UI_WIDGETS_TREE_VIEW_H_

#include <QTreeWidget>
#include <vector>

namespace qrv {

class TTreeView : public QTreeWidget {
  Q_OBJECT
  Q_PROPERTY(QString Hint READ toolTip WRITE setToolTip)
  Q_PROPERTY(QFont Font READ font WRITE setFont)
 public:
  explicit TTreeView(QWidget* parent = nullptr);
  // Adds a node below `parent` (nullptr: a root node) and returns it; the
  // view owns it.
  QTreeWidgetItem* AddNode(QTreeWidgetItem* parent, const QString& text);
  // All nodes in index order.
  std::vector<QTreeWidgetItem*> Nodes() const;
};

}  // namespace qrv

#endif  // QRV_CODEPAGE_UI_WIDGETS_TREE_VIEW_H_
